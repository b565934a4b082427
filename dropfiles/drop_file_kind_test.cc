#include <gtest/gtest.h>

#include <string_view>

#include "dropfiles/drop_file_formats.h"

namespace qorvetta {
namespace {

// The kind of the format an upper-cased path names; DropFileKind::kNone for
// none.
DropFileKind KindForPath(std::string_view upper_path) {
  const DropFileFormat* f = DropFileFormatForPath(upper_path);
  return f ? f->kind : DropFileKind::kNone;
}

struct KindCase {
  std::string_view path;
  DropFileKind kind;
};

TEST(DropFileFormatForPathTest, FirstMatchOfThePathsEndChoosesTheReader) {
  const KindCase cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFileKind::kPcboardSys},
      {"USERS.SYS", DropFileKind::kUsersSys},
      {"C:\\BBS\\DOOR.SYS", DropFileKind::kDoorSys},
      {"MYDOOR.SYS", DropFileKind::kDoorSys},  // only the end is compared
      {"/SRV/BBS/NODE1/CALLINFO.BBS", DropFileKind::kCallinfoBbs},
      {"DORINFO1.DEF", DropFileKind::kDorinfoDef},
      {"C:\\RBBS\\DORINFOA.DEF", DropFileKind::kDorinfoDef},
      {"DORINFO.DEF", DropFileKind::kDorinfoDef},
      {"SFDOORS.DAT", DropFileKind::kSfdoorsDat},
      {"D:\\WC\\USERINFO.DAT", DropFileKind::kUserinfoDat},
      {"GTUSER.BBS", DropFileKind::kGtuserBbs},
      {"TRIBBS.SYS", DropFileKind::kTribbsSys},
      {"/SBBS/NODE1/DOOR32.SYS", DropFileKind::kDoor32Sys},
      {"MYDOOR32.SYS", DropFileKind::kDoor32Sys},
      // "DORINFO" must lie within the last twelve characters.
      {"DORINFO12.DEF", DropFileKind::kNone},
      {"C:\\DORINFO\\X.DEF", DropFileKind::kNone},
      {"C:\\BBS\\DOOR.SYS.BAK", DropFileKind::kNone},
      {"", DropFileKind::kNone},
      {"SYS", DropFileKind::kNone},
      // Comparisons are exact: the path is upper-cased before the choice.
      {"door.sys", DropFileKind::kNone},
  };
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(KindForPath(k.path), k.kind);
  }
}

TEST(DropFileFormatsTest, EachRowNamesItsOwnFormatAndHasAReader) {
  for (const DropFileFormat& f : DropFileFormats()) {
    SCOPED_TRACE(f.name);
    std::string name(f.name);
    if (const size_t x = name.find('x'); x != std::string::npos) name[x] = '1';
    EXPECT_EQ(KindForPath("C:\\BBS\\" + name), f.kind);
    EXPECT_EQ(DropFileFormatOfKind(f.kind), &f);
    EXPECT_NE(f.read, nullptr);
    EXPECT_NE(DropFileFormatNames().find(f.name), std::string::npos);
  }
  EXPECT_EQ(DropFileFormatOfKind(DropFileKind::kNone), nullptr);
}

}  // namespace
}  // namespace qorvetta
