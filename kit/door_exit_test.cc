/*
 * Ends a started door through DoorExit and checks what that leaves behind: the rows on the local
 * screen, the bytes sent, the drop file and the state of the line. ProgramEnd is the expected
 * outcome in both modes, so each test catches it and looks at the session afterwards. Where the
 * write-back matters, the session is first made to differ from the file, for DOOR.SYS with a
 * security level of 51 against 50.
 */
#include "kit/door_exit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault.h"
#include "tests/fixtures/door_run_fixture.h"

namespace qorvetta {
namespace {

class DoorExitTest : public DoorRunTest {
 protected:
  // Starts a remote DOOR.SYS caller and raises the security level from 50,
  // as the sysop's key does, which only a write-back puts into the file.
  void StartDoorSysCaller(const Lines& door_sys = SampleDoorSys()) {
    WriteDoorSysRun(door_sys);
    DoorStart(s());
    s().caller.SecurityLevel = 51;
    // Takes away what start-up sent, so that a later TakeSent returns the exit's output alone.
    line().TakeSent();
  }

  // Line `number` of DOOR.SYS as it is now.
  std::string DoorSysLine(size_t number) const {
    const std::string bytes = dir.Read("DOOR.SYS");
    size_t start = 0;
    for (size_t n = 1; n < number; ++n) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
  }
};

TEST_F(DoorExitTest, BothModesWriteBackOnlyGoodbyeSaysGoodbye) {
  struct Case {
    const char* name;
    ExitMode mode;
    bool goodbye;
  };
  const Case cases[] = {{"goodbye", ExitMode::kGoodbye, true},
                        {"quiet", ExitMode::kQuiet, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new session, because DropFileWrittenBack lets one run write its file only
    // once.
    Build("door.cfg");
    StartDoorSysCaller();
    s().caller.SysopTimeAdjust = 5;
    EXPECT_THROW(DoorExit(s(), c.mode), ProgramEnd);
    const std::string sent = line().TakeSent();
    // DoorExit puts the program name between code characters, so the search in the sent bytes
    // stops before it. The rows of the local screen can be matched whole.
    EXPECT_EQ(sent.find("Thank you for using ") != std::string::npos,
              c.goodbye);
    EXPECT_EQ(RowWith("Thank you for using QORVETTA") != 0, c.goodbye);
    // The row has "reloads." in small letters: the text with "RELOADS." serves only to measure the
    // padding.
    EXPECT_EQ(RowWith("Please wait while Test BBS reloads.") != 0, c.goodbye);
    EXPECT_EQ(DoorSysLine(15), "51");
    EXPECT_EQ(s().caller.SysopTimeAdjust, 5);
    EXPECT_FALSE(s().line.com.is_open());
    EXPECT_EQ(line().closes, 1);
    // The line took everything, the goodbye included, before it closed.
    EXPECT_EQ(line().sent_when_drained, static_cast<long>(line().sent.size()));
    EXPECT_EQ(line().closes_when_drained, 0);
    EXPECT_FALSE(s().ConfigFile);
  }
}

TEST_F(DoorExitTest, WithoutAnsiTheLinesArePaddedTiesToEven) {
  struct Case {
    std::string program_name;
    const char* bbs_name;
    size_t name_pad;
    size_t reload_pad;
  };
  // The fixed text is 20 characters in the first line and 27 in the second. "Test BBS" makes 35,
  // and (80 - 35) / 2 = 22.5 goes to the even 22, while "AB" makes 29 and 25.5 goes to 26. The
  // blanks round "ABCD" are trimmed before counting; with them the pad would be 22, not 24.
  const Case cases[] = {
      {"QORVETTA", "Test BBS", 26, 22},   // 28 and 35 characters
      {"Q", "AB", 30, 26},                // 21 and 29: 29.5 and 25.5
      {"QQQ", "  ABCD  ", 28, 24},        // 23 and 31: 28.5 and 24.5
      {std::string(60, 'P'), "", 1, 26},  // 80 counts as 78
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_name);
    Build("door.cfg");
    StartDoorSysCaller();
    s().program.ProgramName = c.program_name;
    s().caller.BbsName = c.bbs_name;
    s().caller.Ansi = false;
    EXPECT_THROW(DoorExit(s(), ExitMode::kGoodbye), ProgramEnd);
    // Ten letters of the name are enough: with 60 the line takes 81 columns, its one blank
    // included, and cannot stand whole on one row.
    const int name_row =
        RowWith("Thank you for using " + c.program_name.substr(0, 10));
    ASSERT_NE(name_row, 0);
    // The position found counts from 0, so it equals the number of blanks ahead of the text.
    EXPECT_EQ(s().screens.local.RowText(name_row).find("Thank you"),
              c.name_pad);
    const int reload_row = RowWith("Please wait while ");
    ASSERT_NE(reload_row, 0);
    EXPECT_EQ(s().screens.local.RowText(reload_row).find("Please wait"),
              c.reload_pad);
  }
}

// LOCAL on the command line sends DoorExit down its own branch: the goodbye is skipped even in
// kGoodbye mode, and so is the write-back. The configuration names a DOOR.SYS that is not there,
// and it must not be created on the way out.
TEST_F(DoorExitTest, LocalOnTheCommandLineReturnsToDosAndWritesNothing) {
  Build("door.cfg local");
  WriteConfig("DOOR.SYS");
  DoorStart(s());
  EXPECT_THROW(DoorExit(s(), ExitMode::kGoodbye), ProgramEnd);
  EXPECT_NE(RowWith("Returning you to DOS"), 0);
  EXPECT_EQ(RowWith("Thank you for using"), 0);
  EXPECT_EQ(RowWith("Error writing System File!!"), 0);
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
  EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
  EXPECT_EQ(line().opens, 0);
  EXPECT_EQ(line().closes, 0);
}

TEST_F(DoorExitTest, ACallAtTheBbsKeyboardSaysGoodbyeAndWritesBack) {
  Lines door_sys = SampleDoorSys();
  // Here LOCAL stands in the drop file, not on the command line. CommandLineLocal is then false,
  // so the goodbye and the write-back both run, but there is no port to open or close.
  door_sys[1] = "LOCAL";
  StartDoorSysCaller(door_sys);
  EXPECT_THROW(DoorExit(s(), ExitMode::kGoodbye), ProgramEnd);
  EXPECT_NE(RowWith("Thank you for using QORVETTA"), 0);
  EXPECT_EQ(DoorSysLine(15), "51");
  EXPECT_EQ(line().opens, 0);
  EXPECT_EQ(line().closes, 0);
}

TEST_F(DoorExitTest, GtuserIsNeverWrittenBack) {
  const std::string gtuser =
      "B JOHN PUBLIC X 38400,14400 ANSI 12-01-95 60 45 09:55\r\n";
  WriteConfig("GTUSER.BBS", {"1", "1"});
  dir.Write("GTUSER.BBS", gtuser);
  DoorStart(s());
  // Moves the session away from what was read, so that a write-back would have something different
  // to put into the file.
  s().caller.MinutesLeftNow = 3;
  EXPECT_THROW(DoorExit(s(), ExitMode::kGoodbye), ProgramEnd);
  EXPECT_EQ(dir.Read("GTUSER.BBS"), gtuser);
  // Leaving the file alone counts as success for this kind; a false from WriteBackDropFile would
  // have brought up the error screen.
  EXPECT_EQ(RowWith("Error writing System File!!"), 0);
  EXPECT_FALSE(s().line.com.is_open());
}

TEST_F(DoorExitTest, AKindOutsideTheTableShowsTheWriteErrorThenEnds) {
  StartDoorSysCaller();
  // Changed after start-up, which still needed the real kind to read the file. WriteBackDropFile
  // then returns false, and the exit shows the error and carries on to release the port.
  s().caller.DropFileKind = DropFileKind::kNone;
  const uint64_t bells = s().screens.local.bells();
  EXPECT_THROW(DoorExit(s(), ExitMode::kQuiet), ProgramEnd);
  // The cursor was set to column 20, which is index 19 in the row's text; the message is 27
  // characters long.
  EXPECT_EQ(s().screens.local.RowText(20).substr(19, 27),
            "Error writing System File!!");
  EXPECT_EQ(s().screens.local.GetCell(8, 20), (Cell{'#', 0xCF}));
  EXPECT_EQ(s().screens.local.bells(), bells + 1);
  EXPECT_EQ(DoorSysLine(15), "50");
  EXPECT_FALSE(s().line.com.is_open());
}

// The checkpoint after the name line finds the carrier gone and runs a DoorExit of its own inside
// the first. Its ProgramEnd passes through the outer call, which therefore reaches neither its
// write-back nor its close.
TEST_F(DoorExitTest, CarrierLostDuringTheGoodbyeWritesBackOnce) {
  for (const DropFileKind kind :
       {DropFileKind::kDoorSys, DropFileKind::kNone}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Build("door.cfg");
    StartDoorSysCaller();
    s().caller.DropFileKind = kind;
    line().hang_up_after = 10;  // inside the name line
    const uint64_t bells = s().screens.local.bells();
    EXPECT_THROW(DoorExit(s(), ExitMode::kGoodbye), ProgramEnd);
    if (kind == DropFileKind::kDoorSys) {
      EXPECT_NE(RowWith("Carrier lost ..."), 0);
      // The watch's exit ended the door: the outer one never went on.
      EXPECT_EQ(RowWith("Please wait while"), 0);
      EXPECT_EQ(DoorSysLine(15), "51");
    } else {
      // The write-back's error screen came once, with one bell.
      EXPECT_EQ(s().screens.local.bells(), bells + 1);
    }
    EXPECT_FALSE(s().line.com.is_open());
    EXPECT_EQ(line().closes, 1);
  }
}

}  // namespace
}  // namespace qorvetta
