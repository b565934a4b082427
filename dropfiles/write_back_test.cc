#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "dropfiles/drop_file_formats.h"
#include "dropfiles/drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// A small file of a text format, and the line that carries the minutes left.
struct FormatCase {
  const char* name;
  Lines lines;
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
// writes LF only and reads its file back as it wrote it. Every format of
// the table that is written back has a case here, read as start-up reads
// it; the binary PCBoard records have their own tests (pcboard_test.cc).
TEST_F(WriteBackTest, EveryTextFormatGetsTheCurrentMinutesLeftAndItsLineEnds) {
  const FormatCase cases[] = {
      {"DOOR.SYS", Filled(31, {{1, "COM1:"}, {19, "30"}}), 19, "25"},
      {"CALLINFO.BBS", Filled(36, {{5, "30"}, {29, "COM1:"}}), 5, "25"},
      {"DORINFO1.DEF", Filled(13, {{4, "COM1"}, {12, " 30"}}), 12, " 25"},
      {"SFDOORS.DAT", Filled(33, {{7, "30"}}), 7, "25"},
      {"USERINFO.DAT", Filled(19, {{8, "30"}}), 8, "25"},
      {"TRIBBS.SYS", Filled(18, {{7, "30"}}), 7, "25"},
  };
  for (const DropFileFormat& f : DropFileFormats()) {
    if (!f.write || PcboardKind(f.kind)) continue;
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&f](const FormatCase& k) {
                              return DropFileFormatForPath(k.name) == &f;
                            }))
        << "no case for " << f.name;
  }
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (const FormatCase& k : cases) {
      SCOPED_TRACE(k.name + (" " + Printable(eol)));
      c_ = CallerRecord();
      // The DOOR.SYS beside USERINFO.DAT (read with it) ends its lines
      // otherwise.
      Place("DOOR.SYS", kDoorSysBeside, eol == "\n" ? "\r\n" : "\n");
      Place(k.name, k.lines, eol);
      const DropFileFormat* format = DropFileFormatForPath(k.name);
      ASSERT_NE(format, nullptr);
      format->read(c_, host_, [] { return std::nullopt; });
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
