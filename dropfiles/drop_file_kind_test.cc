#include <gtest/gtest.h>

#include <string_view>

#include "dropfiles/drop_file_formats.h"

namespace qorvetta {
namespace {

// The kind of the format an upper-cased path names; kNoDropFile for none.
Int KindForPath(std::string_view upper_path) {
  const DropFileFormat* f = DropFileFormatForPath(upper_path);
  return f ? f->kind : kNoDropFile;
}

struct KindCase {
  std::string_view path;
  Int kind;
};

TEST(DropFileFormatForPathTest, FirstMatchOfThePathsEndChoosesTheReader) {
  const KindCase cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", kPcboardSys},
      {"USERS.SYS", kUsersSys},
      {"C:\\BBS\\DOOR.SYS", kDoorSys},
      {"MYDOOR.SYS", kDoorSys},  // only the end is compared
      {"/SRV/BBS/NODE1/CALLINFO.BBS", kCallinfoBbs},
      {"DORINFO1.DEF", kDorinfoDef},
      {"C:\\RBBS\\DORINFOA.DEF", kDorinfoDef},
      {"DORINFO.DEF", kDorinfoDef},
      {"SFDOORS.DAT", kSfdoorsDat},
      {"D:\\WC\\USERINFO.DAT", kUserinfoDat},
      {"GTUSER.BBS", kGtuserBbs},
      {"TRIBBS.SYS", kTribbsSys},
      {"/SBBS/NODE1/DOOR32.SYS", kDoor32Sys},
      {"MYDOOR32.SYS", kDoor32Sys},
      // "DORINFO" must lie within the last twelve characters.
      {"DORINFO12.DEF", kNoDropFile},
      {"C:\\DORINFO\\X.DEF", kNoDropFile},
      {"C:\\BBS\\DOOR.SYS.BAK", kNoDropFile},
      {"", kNoDropFile},
      {"SYS", kNoDropFile},
      // Comparisons are exact: the path is upper-cased before the choice.
      {"door.sys", kNoDropFile},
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
  EXPECT_EQ(DropFileFormatOfKind(kNoDropFile), nullptr);
}

}  // namespace
}  // namespace qorvetta
