#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_file_formats.h"
#include "dropfiles/drop_files.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// A line the door owns, changed as a run changes it.
struct OwnedLine {
  int number;
  std::function<void(CallerRecord&)> change;
  std::string written;
};

// Each text format: a file as a BBS writes it, with what the readers trim
// or take apart where the writers used to convert it (blanks, lower case,
// four-digit years, text on number lines); the lines the door owns; and how
// a short file comes back.
struct TextFormat {
  const char* name;
  Lines lines;
  std::vector<OwnedLine> owned;
  size_t short_kept;  // a file of this many lines
  Lines short_added;  // comes back with these after them
};

void SecurityUp(CallerRecord& c) { ++c.SecurityLevel; }

std::vector<TextFormat> Formats() {
  auto minutes = [](Int now) {
    return [now](CallerRecord& c) { c.MinutesLeftNow = now; };
  };
  return {
      {"DOOR.SYS",
       WithLines(kDoorSys52, {{1, "COM2: "},
                              {3, "8 "},
                              {17, "01-01-1971"},
                              {23, "1,2,3   "},
                              {24, "  2"},
                              {33, ""},
                              {34, ""},
                              {38, "y"},
                              {44, ""}}),
       {{6, [](CallerRecord& c) { c.LocalDisplayOn = false; }, "N"},  // F9
        {7, [](CallerRecord& c) { c.PrinterOn = true; }, "Y"},        // F3
        {8, [](CallerRecord& c) { c.PageBell = false; }, "N"},        // F4
        {9, [](CallerRecord& c) { c.CallerAlarm = true; }, "Y"},      // F7
        {15, SecurityUp, "111"},
        {19, minutes(55), "55"}},
       31,
       {""}},
      {"CALLINFO.BBS",
       WithLines(kCallinfo, {{1, " JOHN PUBLIC "},
                             {16, "seven"},
                             {18, "03/15/1996 21:30"},
                             {22, "42 "},
                             {35, ""}}),
       {{4, SecurityUp, "111"},
        {5, minutes(55), "55"},
        {9, [](CallerRecord& c) { c.MinutesUsed = 13; }, "13"}},
       30,
       {"", "", "", "", "", ""}},
      {"DORINFO1.DEF",
       WithLines(kDorinfo,
                 {{1, " THE QORVETTA BBS "}, {4, "COM1 "}, {11, "50"}}),
       {{11, SecurityUp, " 51"},
        {11, [](CallerRecord& c) { c.SecurityLevel = -5; }, "-5"},
        {12, minutes(40), " 40"}},
       11,
       {" 0"}},  // no minutes left read, none left now
      {"SFDOORS.DAT",
       WithLines(kSfdoors,
                 {{5, "LOCAL"}, {8, "x"}, {15, "49500 s"}, {21, "true"}}),
       {{7, minutes(25), "25"}, {11, SecurityUp, "111"}},
       30,
       {"", ""}},
      {"USERINFO.DAT",
       WithLines(kUserinfo, {{2, "LOCAL"}, {5, "y"}, {10, "ten"}}),
       {{8, minutes(25), "25"}},
       10,
       Lines(9, "")},
      {"TRIBBS.SYS",
       {"17", "JOHN PUBLIC  ", "SECRET ", "110", " N", "N", "60",
        "217-555-0100 ", " SPRINGFIELD, IL", "01/02/70", "3", "2", "14400", "0",
        "  held line ", " Y ", "The Qorvetta BBS ", "PAT SYSOP "},
       {{4, SecurityUp, "111"}, {7, minutes(25), "25"}},
       10,
       Lines(8, "")},
  };
}

// A line end spelt out for a trace: CR as \\r, LF as \\n.
std::string Printable(std::string_view eol) {
  std::string text;
  for (char ch : eol) text += ch == '\r' ? "\\r" : "\\n";
  return text;
}

class WriteBackTest : public TextDropFileTest {
 protected:
  // Reads `bytes` as `format`, as start-up reads it (USERINFO.DAT after the
  // DOOR.SYS beside it), and the door program's start: ANSI for its screens.
  void Read(const TextFormat& format, const std::string& bytes) {
    c_ = CallerRecord();
    dir_.Write("DOOR.SYS", JoinLines(kDoorSys52));
    dir_.Write(format.name, bytes);
    c_.DropFilePath = dir_ / format.name;
    const DropFileFormat* f = DropFileFormatForPath(format.name);
    ASSERT_NE(f, nullptr);
    f->read(c_, host_, [] { return std::nullopt; });
    c_.Ansi = true;
    c_.Color = true;
    c_.MinutesLeftNow = c_.MinutesLeft;
  }
};

// Every format of the table that is written back has its case here; the
// binary PCBoard records have their own tests (pcboard_test.cc).
TEST_F(WriteBackTest, EveryTextFormatHasItsCase) {
  const std::vector<TextFormat> formats = Formats();
  for (const DropFileFormat& f : DropFileFormats()) {
    if (!f.write || PcboardKind(f.kind)) continue;
    EXPECT_TRUE(std::any_of(formats.begin(), formats.end(),
                            [&f](const TextFormat& k) {
                              return DropFileFormatForPath(k.name) == &f;
                            }))
        << "no case for " << f.name;
  }
}

// Nothing the door did not change comes back otherwise, whatever ends the
// lines, and lines past the format's own come back too.
TEST_F(WriteBackTest, UnchangedFileComesBackByteForByte) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    for (const TextFormat& f : Formats()) {
      SCOPED_TRACE(f.name + (" " + Printable(eol)));
      Lines lines = f.lines;
      lines.push_back("a line past the format's");
      const std::string bytes = JoinLines(lines, eol) + "\x1a";
      Read(f, bytes);
      EXPECT_TRUE(WriteBackDropFile(c_, host_));
      EXPECT_EQ(dir_.Read(f.name), bytes);
    }
  }
}

TEST_F(WriteBackTest, EachLineTheDoorOwnsGoesBackChanged) {
  for (const TextFormat& f : Formats()) {
    for (const OwnedLine& owned : f.owned) {
      SCOPED_TRACE(f.name + (" line " + std::to_string(owned.number)));
      Read(f, JoinLines(f.lines));
      owned.change(c_);
      EXPECT_TRUE(WriteBackDropFile(c_, host_));
      EXPECT_EQ(Written(f.name),
                WithLine(f.lines, owned.number, owned.written));
    }
  }
}

// A file with a missing last line end, fewer lines than a BBS writes: it
// comes back with the lines it had as they were, and enough lines after them
// for the door's own.
TEST_F(WriteBackTest, ShortFileComesBackWithTheLinesItHadAndTheDoorsOwn) {
  for (const TextFormat& f : Formats()) {
    SCOPED_TRACE(f.name);
    const Lines kept = FirstLines(f.lines, f.short_kept);
    std::string bytes = JoinLines(kept, "\n");
    bytes.pop_back();
    Read(f, bytes);
    EXPECT_TRUE(WriteBackDropFile(c_, host_));
    Lines expected = kept;
    expected.insert(expected.end(), f.short_added.begin(), f.short_added.end());
    EXPECT_EQ(Written(f.name, "\n"), expected);
  }
}

TEST_F(WriteBackTest, UserinfoRunLeavesTheDoorSysBesideItAlone) {
  Place("DOOR.SYS", kDoorSys52);
  ReadDoorSys(c_, host_);
  Place("USERINFO.DAT", kUserinfo);
  ReadUserinfo(c_, host_);
  c_.MinutesLeftNow = 25;
  c_.SecurityLevel = 5;
  EXPECT_TRUE(WriteBackDropFile(c_, host_));
  EXPECT_EQ(dir_.Read("DOOR.SYS"), JoinLines(kDoorSys52));
  EXPECT_EQ(Written("USERINFO.DAT"), WithLine(kUserinfo, 8, "25"));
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
  Place("DOOR.SYS", kDoorSys52);
  for (Int kind : {0, 5, 12, -1}) {
    SCOPED_TRACE(kind);
    c_.DropFileKind = static_cast<DropFileKind>(kind);
    EXPECT_FALSE(WriteBackDropFile(c_, host_));
    EXPECT_EQ(dir_.Read("DOOR.SYS"), JoinLines(kDoorSys52));
  }
}

}  // namespace
}  // namespace qorvetta
