#include <array>
#include <string_view>

#include "dropfiles/drop_files.h"

namespace qorvetta {

namespace {

enum class Test { kEndsWith, kLast12Contain };

struct KindRule {
  Test test;
  std::string_view name;
  Int kind;
};

// In order: the first rule that matches the path's end wins, so MYDOOR.SYS is
// DOOR.SYS and XUSERS.SYS is USERS.SYS.
constexpr std::array<KindRule, 10> kRules{{
    {Test::kEndsWith, "PCBOARD.SYS", kPcboardSys},
    {Test::kEndsWith, "USERS.SYS", kUsersSys},
    {Test::kEndsWith, "DOOR.SYS", kDoorSys},
    {Test::kEndsWith, "CALLINFO.BBS", kCallinfoBbs},
    {Test::kLast12Contain, "DORINFO", kDorinfoDef},
    {Test::kEndsWith, "SFDOORS.DAT", kSfdoorsDat},
    {Test::kEndsWith, "USERINFO.DAT", kUserinfoDat},
    {Test::kEndsWith, "GTUSER.BBS", kGtuserBbs},
    {Test::kEndsWith, "TRIBBS.SYS", kTribbsSys},
    // Linux BBSes: tried after the nine classic kinds.
    {Test::kEndsWith, "DOOR32.SYS", kDoor32Sys},
}};

}  // namespace

Int DropFileKindForPath(std::string_view upper_path) {
  std::string_view last12 =
      upper_path.substr(upper_path.size() > 12 ? upper_path.size() - 12 : 0);
  for (const KindRule& rule : kRules) {
    bool match = rule.test == Test::kEndsWith
                     ? upper_path.ends_with(rule.name)
                     : last12.find(rule.name) != std::string_view::npos;
    if (match) return rule.kind;
  }
  return kNoDropFile;
}

}  // namespace qorvetta
