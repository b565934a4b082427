#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// Small files of each text format, their reader, and the line that carries
// the minutes left.
struct FormatCase {
  const char* name;
  Lines lines;
  void (*read)(CallerRecord&, DropFileHost&);
  int minutes_line;
  std::string written_minutes;
};

Lines Filled(size_t count,
             std::initializer_list<std::pair<int, std::string>> set) {
  Lines lines(count, "0");
  for (const auto& [number, text] : set) {
    lines[static_cast<size_t>(number) - 1] = text;
  }
  return lines;
}

const Lines kDoorSysBeside = Filled(31, {{1, "COM1:"}, {19, "30"}});

// A line end spelt out for a trace: CR as \\r, LF as \\n.
std::string Printable(std::string_view eol) {
  std::string text;
  for (char ch : eol) text += ch == '\r' ? "\\r" : "\\n";
  return text;
}

class WriteBackTest : public TextDropFileTest {};

// Each format goes back with the line ends it was read with: a Linux BBS
// writes LF only and reads its file back as it wrote it.
TEST_F(WriteBackTest, EveryTextFormatGetsTheCurrentMinutesLeftAndItsLineEnds) {
  const FormatCase cases[] = {
      {"DOOR.SYS", Filled(31, {{1, "COM1:"}, {19, "30"}}), ReadDoorSys, 19,
       "25"},
      {"CALLINFO.BBS", Filled(36, {{5, "30"}, {29, "COM1:"}}), ReadCallinfo, 5,
       "25"},
      {"DORINFO1.DEF", Filled(13, {{4, "COM1"}, {12, " 30"}}), ReadDorinfo, 12,
       " 25"},
      {"SFDOORS.DAT", Filled(33, {{7, "30"}}), ReadSfdoors, 7, "25"},
      {"USERINFO.DAT", Filled(19, {{8, "30"}}), ReadUserinfo, 8, "25"},
      {"TRIBBS.SYS", Filled(18, {{7, "30"}}), ReadTribbs, 7, "25"},
  };
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (const FormatCase& k : cases) {
      SCOPED_TRACE(k.name + (" " + Printable(eol)));
      c_ = CallerRecord();
      // The DOOR.SYS beside USERINFO.DAT ends its lines otherwise.
      Place("DOOR.SYS", kDoorSysBeside, eol == "\n" ? "\r\n" : "\n");
      if (std::string(k.name) == "USERINFO.DAT") ReadDoorSys(c_, host_);
      Place(k.name, k.lines, eol);
      k.read(c_, host_);
      EXPECT_EQ(c_.MinutesLeft, 30);
      // Five minutes in the door, as the status line last computed it.
      c_.MinutesLeftNow = 25;
      EXPECT_TRUE(WriteBackDropFile(c_, host_));
      Lines written = Written(k.name, eol);
      ASSERT_GE(written.size(), static_cast<size_t>(k.minutes_line));
      EXPECT_EQ(written[static_cast<size_t>(k.minutes_line) - 1],
                k.written_minutes);
    }
  }
}

TEST_F(WriteBackTest, UserinfoRunLeavesTheDoorSysBesideItAlone) {
  Place("DOOR.SYS", kDoorSysBeside);
  ReadDoorSys(c_, host_);
  Place("USERINFO.DAT", Filled(19, {{8, "30"}}));
  ReadUserinfo(c_, host_);
  c_.MinutesLeftNow = 25;
  EXPECT_TRUE(WriteBackDropFile(c_, host_));
  EXPECT_EQ(dir_.Read("DOOR.SYS"), JoinLines(kDoorSysBeside));
}

TEST_F(WriteBackTest, GtuserIsNeverWritten) {
  const std::string line = "B JOHN PUBLIC X 2400 ANSI 12-01-95 60 45 13:55";
  Place("GTUSER.BBS", {line}, "\n");
  ReadGtuser(c_, host_);
  c_.MinutesLeftNow = 1;
  EXPECT_TRUE(WriteBackDropFile(c_, host_));
  EXPECT_EQ(dir_.Read("GTUSER.BBS"), line + "\n");
}

TEST_F(WriteBackTest, KindOutsideTheTableWritesNothing) {
  Place("DOOR.SYS", kDoorSysBeside);
  for (Int kind : {0, 5, 12, -1}) {
    SCOPED_TRACE(kind);
    c_.DropFileKind = static_cast<DropFileKind>(kind);
    EXPECT_FALSE(WriteBackDropFile(c_, host_));
    EXPECT_EQ(dir_.Read("DOOR.SYS"), JoinLines(kDoorSysBeside));
  }
}

}  // namespace
}  // namespace qorvetta
