// The door's own files in the node's directory, by the DOS names the door
// resolves (platform/dos_names.h): the register of used numbers shared by
// all nodes and its log, the per-node activity log, the sysop's upgrade script
// and the three screens the sysop may write. The kit's error log is the kit's
// (kErrorLogName, kit/report_error.h).
#ifndef QORVETTA_DOOR_NODE_FILES_H_
#define QORVETTA_DOOR_NODE_FILES_H_

#include <array>
#include <string>
#include <string_view>

namespace qorvetta {

inline constexpr std::string_view kRegisterFileName = "QORUSED.DAT";
// Beside the register: who verified each number, and when
// (door/register_log.h).
inline constexpr std::string_view kRegisterLogFileName = "QORUSED.LOG";
inline constexpr std::string_view kUpgradeScriptName = "Upgrade.bat";
// Shown before the number entry, after a verified check chain and after a
// failed one; each is optional.
inline constexpr std::string_view kIntroductionScreenName = "QORVETTA.TXT";
inline constexpr std::string_view kVerifiedScreenName = "QOROK.TXT";
inline constexpr std::string_view kFailedScreenName = "QORNG.TXT";
inline constexpr std::array<std::string_view, 3> kScreenNames = {
    kIntroductionScreenName, kVerifiedScreenName, kFailedScreenName};

// The activity log of node `node_number`: "QORLOG." followed by the number
// in decimal without blanks.
inline std::string ActivityLogName(int node_number) {
  return "QORLOG." + std::to_string(node_number);
}

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_NODE_FILES_H_
