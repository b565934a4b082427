/*
 * Checks how ReadDoor32Sys turns the eleven lines of a DOOR32.SYS into a caller record, and that
 * writing back leaves this format alone. Tests start from one good telnet sample and change a line
 * or two, so a failure points at the line that was changed. The fixture places the file, the
 * reader fills the shared record c_, and the expectations look at c_. The fixture's host supplies
 * the clock, which reads 14:05 here.
 */
#include <gtest/gtest.h>

#include <string>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// A DOOR32.SYS as Synchronet or Mystic writes it for a telnet caller.
const Lines kDoor32Telnet = {
    "2",  "7", "115200", "Synchronet 3.19", "42", "John Q Public", "JQP", "110",
    "57", "1", "3",
};

class Door32SysTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines, std::string_view eol = "\n") {
    Place("DOOR32.SYS", lines, eol);
    ReadDoor32Sys(c_, host_);
  }
};

TEST_F(Door32SysTest, EveryLineFillsItsField) {
  Read(kDoor32Telnet);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kDoor32Sys);
  EXPECT_EQ(c_.Line, LineKind::kSocket);
  EXPECT_EQ(c_.LineSocket, 7);
  // A socket line has no port, yet the number is 1 and not 0, because 0 goes with local mode.
  EXPECT_EQ(c_.ComPortNumber, 1);
  EXPECT_FALSE(c_.LocalMode);
  EXPECT_EQ(c_.BaudRate, "115200");
  EXPECT_EQ(c_.DropBbsName, "Synchronet 3.19");
  EXPECT_EQ(c_.RecordNumber, 42);
  EXPECT_EQ(c_.UserName, "John Q Public");
  EXPECT_EQ(c_.Alias, "JQP");
  EXPECT_EQ(c_.SecurityLevel, 110);
  EXPECT_EQ(c_.StartSecurityLevel, 110);
  EXPECT_EQ(c_.MinutesLeft, 57);
  EXPECT_TRUE(c_.Ansi);
  EXPECT_TRUE(c_.Color);
  EXPECT_EQ(c_.NodeNumber, 3);
  EXPECT_EQ(c_.LogonTime, "14:05");  // the clock: the file has no logon time
  EXPECT_EQ(c_.LogonMinute, 14 * 60 + 5);
}

TEST_F(Door32SysTest, CommTypeAndHandleChooseTheLine) {
  struct Case {
    std::string type, handle;
    LineKind line;
    Int socket, port;
    bool local;
    std::string baud;
  };
  // Only type 2 with a handle above 0 is a socket; 0 or -1 falls back to standard input and
  // output. Type 1 takes the handle as a port, so 2 is kept while 16 and 0 turn local. The types 0
  // and 9 are local whatever the handle, here 7.
  const Case cases[] = {
      {"2", "7", LineKind::kSocket, 7, 1, false, "115200"},
      {"2", "0", LineKind::kStdio, -1, 1, false, "115200"},
      {"2", "-1", LineKind::kStdio, -1, 1, false, "115200"},
      {"1", "2", LineKind::kPort, -1, 2, false, "115200"},
      {"1", "16", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"1", "0", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"0", "7", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"9", "7", LineKind::kPort, -1, 0, true, "LOCAL"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + k.type + " handle " + k.handle);
    // A fresh record keeps LocalMode or LineSocket of one case from passing for the result of the
    // next.
    c_ = CallerRecord{};
    Lines lines = WithLine(WithLine(kDoor32Telnet, 1, k.type), 2, k.handle);
    Read(lines);
    EXPECT_EQ(c_.Line, k.line);
    EXPECT_EQ(c_.LineSocket, k.socket);
    EXPECT_EQ(c_.ComPortNumber, k.port);
    EXPECT_EQ(c_.LocalMode, k.local);
    EXPECT_EQ(c_.BaudRate, k.baud);
  }
}

TEST_F(Door32SysTest, EmulationSetsAnsiAndGraphics) {
  struct Case {
    std::string emulation;
    bool ansi;
    std::string graphics;
  };
  const Case cases[] = {{"0", false, "NG"},
                        {"1", true, "GR"},
                        {"2", true, "GR"},
                        {"3", true, "RIP"},
                        {"4", true, "GR"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.emulation);
    // The record is not cleared between cases, so the reader has to set all three fields on each
    // read.
    Read(WithLine(kDoor32Telnet, 10, k.emulation));
    EXPECT_EQ(c_.Ansi, k.ansi);
    EXPECT_EQ(c_.Color, k.ansi);
    EXPECT_EQ(c_.GraphicsMode, k.graphics);
  }
}

TEST_F(Door32SysTest, ShortFileAndCrLfLinesRead) {
  // Six lines end at the user name, so alias, minutes and node come from lines that are not there.
  // The name compares equal only if no carriage return is left on it.
  Read(FirstLines(kDoor32Telnet, 6), "\r\n");
  EXPECT_EQ(c_.UserName, "John Q Public");
  EXPECT_EQ(c_.Alias, "");
  EXPECT_EQ(c_.MinutesLeft, 0);
  EXPECT_EQ(c_.NodeNumber, 0);
}

TEST_F(Door32SysTest, MissingFileIsErrorFiftyThree) {
  c_.DropFilePath = dir_ / "DOOR32.SYS";
  try {
    ReadDoor32Sys(c_, host_);
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 32);
  }
}

TEST_F(Door32SysTest, WriteBackLeavesTheFileAsTheBbsWroteIt) {
  Read(kDoor32Telnet);
  const std::string before = dir_.Read("DOOR32.SYS");
  // 12 differs from the 57 in the file, so a writer that stored the minutes would change the text.
  c_.MinutesLeftNow = 12;
  // The format is known but has no writer, which counts as success.
  EXPECT_TRUE(WriteBackDropFile(c_, host_));
  EXPECT_EQ(dir_.Read("DOOR32.SYS"), before);
}

}  // namespace
}  // namespace qorvetta
