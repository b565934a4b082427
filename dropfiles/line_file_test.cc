#include "dropfiles/line_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fault.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

TEST(LineFileTest, PortIsTheNumberAfterTheFirstThreeCharacters) {
  // "COM" leaves nothing after its third character and "COMX" no digit, so both count as 0; "COM
  // 3" works because blanks before the number are skipped.
  struct Case {
    std::string_view port;
    Int number;
  } cases[] = {{"COM1:", 1}, {"COM2", 2}, {"COM15:", 15}, {"COM0:", 0},
               {"COM", 0},   {"COMX", 0}, {"COM 3", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.port);
    EXPECT_EQ(PortNumber(k.port, "DOOR.SYS"), k.number);
  }
}

TEST(LineFileTest, PortTextShorterThanThreeIsIllegalFunctionCall) {
  for (std::string_view port : {"", "C", "CO"}) {
    SCOPED_TRACE(port);
    try {
      PortNumber(port, "DOOR.SYS");
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kIllegalFunctionCall);
    }
  }
}

TEST(LineFileTest, LogonMinuteTakesFirstTwoAndLastTwoCharacters) {
  // The empty text gives 0 for both halves; "23:59" gives 23 * 60 + 59 = 1439, the last minute of
  // a day.
  struct Case {
    std::string_view time;
    Int minute;
  } cases[] = {{"13:45", 825}, {"00:00", 0}, {"23:59", 1439},
               {"9:05", 545},  {"", 0},      {"7", 427}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    EXPECT_EQ(LogonMinuteOf(k.time), k.minute);
  }
}

TEST(LineFileTest, YesNeedsAnUpperCaseYAlone) {
  EXPECT_TRUE(IsYes("Y"));
  for (std::string_view no : {"y", "N", "", "YES", "Y "}) {
    EXPECT_FALSE(IsYes(no)) << no;
  }
}

TEST(LineFileTest, TrimmingRemovesBlanksOnly) {
  EXPECT_EQ(TrimBlanks("  JOHN DOE  "), "JOHN DOE");
  EXPECT_EQ(TrimBlanks("   "), "");
  // Tabs stay, unlike in NumericValue, which skips them before a number.
  EXPECT_EQ(TrimBlanks("\tX\t"), "\tX\t");
  EXPECT_EQ(TrimLeadingBlanks("  A  "), "A  ");
  EXPECT_EQ(TrimTrailingBlanks("  A  "), "  A");
}

// Adds nothing to the base but a suite name. Each test gets a new fixture object, so c_ carries
// nothing from one test to the next.
class ReadDropFileLinesTest : public TextDropFileTest {};

TEST_F(ReadDropFileLinesTest, ReadsUpToTheCountTrimsAndPadsWithEmptyLines) {
  Place("DROP.TXT", {"  one ", "two", " three"});
  Lines two = ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 2);
  EXPECT_EQ(two, (Lines{"one", "two"}));
  Lines five = ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 5);
  EXPECT_EQ(five, (Lines{"one", "two", "three", "", ""}));
  Lines as_read = ReadDropFileLines(c_, host_, DropFileKind::kTribbsSys, 73, 4,
                                    LineTrim::kAsRead);
  EXPECT_EQ(as_read, (Lines{"  one ", "two", " three", ""}));
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kTribbsSys);
}

TEST_F(ReadDropFileLinesTest, LineFeedEndsReadLikeCarriageReturnLineFeed) {
  Place("LF.TXT", {"a", "b", "c"}, "\n");
  Place("CRLF.TXT", {"a", "b", "c"}, "\r\n");
  EXPECT_EQ(ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 4),
            (Lines{"a", "b", "c", ""}));
  c_.DropFilePath = dir_ / "LF.TXT";
  EXPECT_EQ(ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 4),
            (Lines{"a", "b", "c", ""}));
}

TEST_F(ReadDropFileLinesTest, MissingFileFaultsWithTheReadersLocation) {
  c_.DropFilePath = dir_ / "NONE.TXT";
  try {
    ReadDropFileLines(c_, host_, DropFileKind::kCallinfoBbs, 20, 36);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 20);
  }
  EXPECT_EQ(c_.DropFileKind,
            DropFileKind::kCallinfoBbs);  // set before the check
}

// The shared write-back rule: the file goes back as read, byte for byte,
// with only the lines changed that the door owns and holds otherwise now.
TEST_F(ReadDropFileLinesTest, WriterGivesBackEveryByteButTheLinesChanged) {
  const auto none = [](LineChanges&) {};
  struct Case {
    const char* name;
    std::string bytes;
    int line_count;  // the format's
    int min_lines;
    std::function<void(LineChanges&)> change;
    std::string written;
  } cases[] = {
      {"unchanged, blanks and case kept", " a \r\ny\r\n01-01-1971  \r\n", 4, 3,
       none, " a \r\ny\r\n01-01-1971  \r\n"},
      {"LF only", "a\nb\nc\n", 4, 3, none, "a\nb\nc\n"},
      {"CR only", "a\rb\rc\r", 4, 3, none, "a\rb\rc\r"},
      {"each line keeps its end", "a\r\nb\nc\r", 4, 3,
       [](LineChanges& out) { out.Number(2, 7); }, "a\r\n7\nc\r"},
      {"same number, other text", " 60 min\r\n", 4, 1,
       [](LineChanges& out) { out.Number(1, 60); }, " 60 min\r\n"},
      {"other number", " 60 min\r\n", 4, 1,
       [](LineChanges& out) { out.Number(1, 59); }, "59\r\n"},
      {"a switch as read", "y\r\nY \r\nN\r\n", 4, 3,
       [](LineChanges& out) {
         out.Flag(1, false);
         out.Flag(2, true);
         out.Flag(3, true);
       },
       "y\r\nY \r\nY\r\n"},
      {"no end on the last line", "a\r\nb", 4, 2, none, "a\r\nb"},
      {"lines added after it", "a\nb", 4, 4, none, "a\nb\n\n\n"},
      {"a line the file lacked is put", "a\r\n", 4, 1,
       [](LineChanges& out) {
         out.Number(3, 0);
         out.Flag(2, false);
       },
       "a\r\nN\r\n0\r\n"},
      {"empty file", "", 4, 2, none, "\r\n\r\n"},
      {"lines past the count and a Ctrl-Z",
       "1\r\n2\r\n3\r\n4\r\n\x1a"
       "after",
       2, 2, [](LineChanges& out) { out.Number(2, 5); },
       "1\r\n5\r\n3\r\n4\r\n\x1a"
       "after"},
      {"lines added before the Ctrl-Z", "1\n\x1a", 4, 3, none, "1\n\n\n\x1a"},
      {"Ctrl-Z ending a line", "1\n2\x1a\n", 4, 2, none, "1\n2\x1a\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    dir_.Write("OUT.TXT", k.bytes);
    c_ = CallerRecord();
    c_.DropFilePath = dir_ / "OUT.TXT";
    ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, k.line_count);
    LineChanges out(c_);
    k.change(out);
    WriteDropFileLines(c_, host_, out, k.min_lines);
    EXPECT_EQ(dir_.Read("OUT.TXT"), k.written);
  }
}

// The file read last is the one written back, with its own line ends: the
// DOOR.SYS read before USERINFO.DAT leaves nothing behind.
TEST_F(ReadDropFileLinesTest, WriterTakesTheFileReadLast) {
  dir_.Write("DOOR.SYS", "d1\nd2\nd3\n");
  c_.DropFilePath = dir_ / "DOOR.SYS";
  ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 3);
  dir_.Write("USERINFO.DAT", "u1\r\n");
  c_.DropFilePath = dir_ / "USERINFO.DAT";
  ReadDropFileLines(c_, host_, DropFileKind::kUserinfoDat, 75, 2);
  WriteDropFileLines(c_, host_, LineChanges(c_), 2);
  EXPECT_EQ(dir_.Read("USERINFO.DAT"), "u1\r\n\r\n");
  EXPECT_EQ(dir_.Read("DOOR.SYS"), "d1\nd2\nd3\n");
}

TEST_F(ReadDropFileLinesTest, WriterWritesOnlyAFileThatWasRead) {
  dir_.Write("OUT.TXT", "as the BBS wrote it\r\n");
  c_ = CallerRecord();
  c_.DropFilePath = dir_ / "OUT.TXT";
  EXPECT_THROW(WriteDropFileLines(c_, host_, LineChanges(c_), 1), Fault);
  EXPECT_EQ(dir_.Read("OUT.TXT"), "as the BBS wrote it\r\n");
}

}  // namespace
}  // namespace qorvetta
