#include "dropfiles/line_file.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

TEST(LineFileTest, PortIsTheNumberAfterTheFirstThreeCharacters) {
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
  EXPECT_EQ(TrimBlanks("\tX\t"), "\tX\t");
  EXPECT_EQ(TrimLeadingBlanks("  A  "), "A  ");
  EXPECT_EQ(TrimTrailingBlanks("  A  "), "  A");
}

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

TEST_F(ReadDropFileLinesTest, WriterReplacesTheWholeFileWithCrLfLines) {
  Place("OUT.TXT", {"old 1", "old 2", "old 3", "old 4"});
  ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 4);
  WriteDropFileLines(c_, host_, {"new", "", "-5"});
  EXPECT_EQ(dir_.Read("OUT.TXT"), "new\r\n\r\n-5\r\n");
}

// The lines go back ended as the file read last ended them; a file whose
// lines had no end, or none read, gets CR LF.
TEST_F(ReadDropFileLinesTest, WriterEndsLinesAsTheFileReadEndedThem) {
  struct Case {
    std::string bytes;
    std::string written;
  } cases[] = {
      {"a\nb\n", "new\n-5\n"},
      {"a\rb\r", "new\r-5\r"},
      {"a\r\nb\r\n", "new\r\n-5\r\n"},
      {"one line", "new\r\n-5\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    dir_.Write("LF.TXT", "a\nb\n");  // read before: its line end is not kept
    c_.DropFilePath = dir_ / "LF.TXT";
    ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 2);
    dir_.Write("OUT.TXT", k.bytes);
    c_.DropFilePath = dir_ / "OUT.TXT";
    ReadDropFileLines(c_, host_, DropFileKind::kDoorSys, 30, 2);
    WriteDropFileLines(c_, host_, {"new", "-5"});
    EXPECT_EQ(dir_.Read("OUT.TXT"), k.written);
  }
}

TEST_F(ReadDropFileLinesTest, WriterWritesOnlyAFileThatWasRead) {
  dir_.Write("OUT.TXT", "as the BBS wrote it\r\n");
  c_ = CallerRecord();
  c_.DropFilePath = dir_ / "OUT.TXT";
  EXPECT_THROW(WriteDropFileLines(c_, host_, {"made"}), Fault);
  EXPECT_EQ(dir_.Read("OUT.TXT"), "as the BBS wrote it\r\n");
}

}  // namespace
}  // namespace qorvetta
