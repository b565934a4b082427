#include <gtest/gtest.h>

#include <iterator>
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

// What the sysop reads of each format: its name (the node check lists them
// in the order their paths are tried), the step that a fault in its reader
// is logged at ("ERROR # 53 in Line 13"), and whether the door's end writes
// it back.
TEST(DropFileFormatsTest, EachFormatHasItsNameItsReadersStepAndItsWriter) {
  struct Row {
    std::string_view path;
    std::string_view name;
    int step;
    bool written_back;
  };
  const Row rows[] = {
      {"PCBOARD.SYS", "PCBOARD.SYS", 11, true},
      {"USERS.SYS", "USERS.SYS", 12, true},
      {"DOOR.SYS", "DOOR.SYS", 13, true},
      {"CALLINFO.BBS", "CALLINFO.BBS", 14, true},
      {"DORINFO1.DEF", "DORINFOx.DEF", 16, true},
      {"SFDOORS.DAT", "SFDOORS.DAT", 17, true},
      {"USERINFO.DAT", "USERINFO.DAT", 18, true},
      {"GTUSER.BBS", "GTUSER.BBS", 19, false},
      {"TRIBBS.SYS", "TRIBBS.SYS", 19, true},
      {"DOOR32.SYS", "DOOR32.SYS", 19, false},
  };
  EXPECT_EQ(DropFileFormats().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const DropFileFormat* f = DropFileFormatForPath(row.path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, row.name);
    EXPECT_EQ(f->start_location, row.step);
    EXPECT_EQ(f->write != nullptr, row.written_back);
    EXPECT_NE(f->read, nullptr);
    EXPECT_EQ(DropFileFormatOfKind(f->kind), f);
  }
  EXPECT_EQ(DropFileFormatNames(),
            "PCBOARD.SYS, USERS.SYS, DOOR.SYS, CALLINFO.BBS, DORINFOx.DEF, "
            "SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS");
  EXPECT_EQ(DropFileFormatOfKind(DropFileKind::kNone), nullptr);
}

}  // namespace
}  // namespace qorvetta
