/*
 * Checks start-up from the words of the command line through to an open line or a reported end.
 * Two table tests call the word parser and the token substitution directly; the rest write a
 * configuration file and drop files to a scratch directory, build a session over fakes and run
 * DoorStart on it. What it did is then read back from the caller record, the local screen, the
 * fake ports, the log file and the next line of ConfigFile. Order matters in these tests: the
 * clock, environment and port status are set after Build, which replaces the session, and before
 * DoorStart, which reads them.
 */
#include "kit/door_start.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "kit/report_error.h"
#include "kit/status_line.h"
#include "platform/fault.h"
#include "tests/fixtures/door_run_fixture.h"
#include "tests/fixtures/pcboard_test_fixture.h"

namespace qorvetta {
namespace {

// The first word is the configuration file's name, so "/usr/local/bbs/door.cfg" is a path and not
// a switch. "LOCAL" standing alone is both the name and the switch. Order counts between the other
// two: "/FD *3" leaves the interrupt at 0, while "*3 /FD" keeps 3 and turns the FOSSIL driver on
// as well.
TEST(ParseCommandLineTest, SwitchesAreWholeWords) {
  struct Case {
    const char* line;
    const char* config;
    bool local;
    bool fossil;
    int irq;
  };
  const Case cases[] = {
      {"door.cfg local", "DOOR.CFG", true, false, 0},
      {"", "", false, false, 0},
      {"   ", "", false, false, 0},
      {"door.cfg /5", "DOOR.CFG", false, false, 5},
      {"door.cfg *7", "DOOR.CFG", false, false, 7},
      {"door.cfg /12", "DOOR.CFG", false, false, 12},
      {"door.cfg /FD", "DOOR.CFG", false, true, 0},
      {"door.cfg /fd", "DOOR.CFG", false, true, 0},
      {"door.cfg /%IRQ%", "DOOR.CFG", false, false, 10},
      {"door.cfg *%irq%", "DOOR.CFG", false, false, 10},
      {"door.cfg LOCAL /FD *3", "DOOR.CFG", true, true, 0},  // /FD comes first
      {"door.cfg *3 /FD", "DOOR.CFG", false, true, 3},
      {"  door.cfg   /5  ", "DOOR.CFG", false, false, 5},
      {"/usr/local/bbs/door.cfg", "/USR/LOCAL/BBS/DOOR.CFG", false, false, 0},
      {"/usr/local/bbs/door.cfg /3", "/USR/LOCAL/BBS/DOOR.CFG", false, false,
       3},
      {"door.cfg LOCALLY", "DOOR.CFG", false, false, 0},
      {"door.cfg x/5", "DOOR.CFG", false, false, 0},
      {"LOCAL", "LOCAL", true, false, 0},
      {"door.cfg\tlocal", "DOOR.CFG", true, false, 0},
  };
  MapEnvironment env;
  // With IRQ set to 10, both "/%IRQ%" and "*%irq%" must give 10, so on the command line the
  // token's case does not matter.
  env.Set("IRQ", "10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLineSwitches got = ParseCommandLine(c.line, env);
    EXPECT_EQ(got.ConfigFileName, c.config);
    EXPECT_EQ(got.Local, c.local);
    EXPECT_EQ(got.FossilMode, c.fossil);
    EXPECT_EQ(got.IrqNumber, c.irq);
  }
}

// A token is replaced at its first place and not again: with PCBNODE as 7,
// "N%PCBNODE%\%PCBNODE%.SYS" becomes "N7\%PCBNODE%.SYS". Values go in with the case they were set
// in, and a lower-case token stays as text.
TEST(SubstituteEnvironmentTest, EachTokenOnceInOrderValueAsSet) {
  struct Case {
    const char* line;
    const char* result;
  };
  const Case cases[] = {
      {"%PCBDRIVE%\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
      {"%PCBDIR%\\%PCBNODE%\\DOOR.SYS", "pcb\\dir\\7\\DOOR.SYS"},
      {"N%PCBNODE%\\%PCBNODE%.SYS", "N7\\%PCBNODE%.SYS"},
      {"%WCNODEID%DORINFO1.DEF", "DORINFO1.DEF"},  // unset: empty
      {"C:\\DOOR.SYS", "C:\\DOOR.SYS"},
      {"%pcbdrive%\\DOOR.SYS", "%pcbdrive%\\DOOR.SYS"},  // tokens are upper
  };
  // WCNODEID is left unset on purpose: its case expects the token to vanish, leaving
  // "DORINFO1.DEF".
  MapEnvironment env;
  env.Set("PCBDRIVE", "C:");
  env.Set("PCBDIR", "pcb\\dir");
  env.Set("PCBNODE", "7");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SubstituteEnvironment(c.line, env), c.result);
  }
}

class DoorStartTest : public DoorRunTest {
 protected:
  // DoorStart with a fault handed to ReportError as the door's main routine
  // hands it: at the fault's own location, else at the step in progress.
  void StartAsTheDoorDoes() {
    // DoorStart can end in two ways. A Fault still has to be reported, which is done here; a
    // ProgramEnd means start-up already showed or logged its own error, so nothing is left to do.
    // A plain return fails the test.
    try {
      DoorStart(s());
      ADD_FAILURE() << "DoorStart returned";
    } catch (const Fault& fault) {
      // The session's location is read after DoorStart has unwound, so the step that was in
      // progress must still be there. ReportError does not return; it ends the run with
      // ProgramEnd.
      EXPECT_THROW(ReportError(s(), fault.error_number(),
                               fault.location().value_or(s().Location())),
                   ProgramEnd);
    } catch (const ProgramEnd&) {
    }
  }
};

TEST_F(DoorStartTest, ReadsTheKitsLinesAndTheDropFileAndOpensTheLine) {
  // DoorStart reads the time once, so the clock must be set first. From 10:20:30 come minute 620
  // of the day and second 37230.
  h->clock.SetTime({2026, 12, 22, 10, 20, 30});
  WriteDoorSysRun();
  DoorStart(s());

  const CallerRecord& c = s().caller;
  EXPECT_EQ(c.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(c.DropFileKind, DropFileKind::kDoorSys);
  // WriteConfig pads the name with blanks ("  Test BBS  "), so this also checks that the kit's
  // lines are trimmed.
  EXPECT_EQ(c.BbsName, "Test BBS");
  EXPECT_EQ(c.SysopFirstName, "Pat");
  EXPECT_EQ(c.SysopLastName, "Sysop");
  EXPECT_EQ(c.SysopName, "Pat Sysop");
  EXPECT_EQ(c.UserName, "JOHN Q PUBLIC");
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_FALSE(c.LocalMode);
  EXPECT_EQ(c.StartSecurityLevel, 50);
  EXPECT_EQ(s().timers.DoorStartMinute, 10 * 60 + 20);
  EXPECT_EQ(s().timers.LastActivity, 10 * 3600 + 20 * 60 + 30);
  EXPECT_EQ(s().caller.SysopTimeAdjust, 0);

  // The status line is up, and clearing the screen repaints it.
  EXPECT_NE(s().screens.local.RowText(24), std::string(80, ' '));
  ASSERT_TRUE(s().out.ShowStatusLine);
  // DoorStart copies the local cursor into the output state, clamped to rows 1 to 23 and columns 1
  // to 80. Equality shows that painting the status line left the cursor inside that range.
  EXPECT_EQ(s().out.CursorRow, s().screens.local.cursor_row());
  EXPECT_EQ(s().out.CursorColumn, s().screens.local.cursor_column());

  EXPECT_TRUE(s().line.com.is_open());
  // Port 2 comes from "COM2:", the first line of the sample DOOR.SYS.
  EXPECT_EQ(h->ports.last_port, 2);
  EXPECT_TRUE(s().line.com.event.Armed);

  // Channel 1 is left at the door's own lines.
  ASSERT_TRUE(s().ConfigFile);
  // The kit takes the first four lines of door.cfg, so the door's first read must give the fifth.
  EXPECT_EQ(s().ConfigFile->ReadLine(), "door 1");
}

TEST_F(DoorStartTest, TheInterruptLineAndTheFossilDriverReachTheLine) {
  struct Case {
    const char* command_line;
    uint16_t fossil_status;
    int irq;
    bool fossil_message;
  };
  const Case cases[] = {
      {"door.cfg /5", 0x1954, 5, false},
      {"door.cfg /FD", 0x1954, 0, false},
      {"door.cfg /FD", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.command_line << " " << c.fossil_status);
    Build(c.command_line);
    // Build has just made new fake ports, so the status has to be set again for this case, before
    // DoorStart opens the line.
    h->ports.fossil_status = c.fossil_status;
    WriteDoorSysRun();
    DoorStart(s());
    EXPECT_EQ(h->ports.last_port, 2);
    if (!s().line.FossilMode) {
      EXPECT_EQ(h->ports.last_irq, c.irq);
    }
    EXPECT_EQ(s().line.IrqNumber, c.irq);
    // Without /FD the status stays 0 although the fake offers 0x1954, which shows that the driver
    // was not asked.
    EXPECT_EQ(s().line.FossilStatus, s().line.FossilMode ? c.fossil_status : 0);
    // RowWith gives 0 when the text is nowhere on the screen, so one comparison covers both
    // outcomes: the message on row 10, or not there.
    EXPECT_EQ(RowWith("Fossil driver not initialized!") == 10,
              c.fossil_message);
    EXPECT_TRUE(s().line.com.event.Armed);  // start-up goes on either way
  }
}

TEST_F(DoorStartTest, Line1IsUpperCasedBeforeItsValuesAreSubstituted) {
  h->env.Set("PCBDRIVE", "drops");
  WriteConfig("  %pcbdrive%\\door.sys  ");
  dir.Write("drops/DOOR.SYS", CrLfLines(SampleDoorSys()));
  DoorStart(s());
  EXPECT_EQ(s().caller.DropFilePath, "drops\\DOOR.SYS");
  EXPECT_EQ(s().caller.UserName, "JOHN Q PUBLIC");
}

TEST_F(DoorStartTest, TheEndOfThePathChoosesTheReader) {
  // Each reader checks its own file first, so a missing file reports the
  // location of the reader that ran.
  struct Case {
    const char* path;
    DropFileKind kind;
    int step;
    int error_location;
  };
  // The last two columns differ because the step is where the set-up stopped, while the logged
  // number is the fault's own location. For NODE1\DOOR.SYS the session stands at 13 and the log
  // says 30. MYDOOR.SYS picks the same reader, since the match is on the end of the path.
  const Case cases[] = {
      {"C:\\BBS\\PCBOARD.SYS", DropFileKind::kPcboardSys, 11, 50},
      // PCBOARD.SYS beside it: no check.
      {"USERS.SYS", DropFileKind::kUsersSys, 12, 12},
      {"NODE1\\DOOR.SYS", DropFileKind::kDoorSys, 13, 30},
      {"MYDOOR.SYS", DropFileKind::kDoorSys, 13, 30},
      {"CALLINFO.BBS", DropFileKind::kCallinfoBbs, 14, 20},
      {"DORINFO1.DEF", DropFileKind::kDorinfoDef, 16, 40},
      {"SFDOORS.DAT", DropFileKind::kSfdoorsDat, 17, 120},
      // The DOOR.SYS beside it first.
      {"USERINFO.DAT", DropFileKind::kDoorSys, 18, 30},
      {"GTUSER.BBS", DropFileKind::kGtuserBbs, 19, 45},
      {"TRIBBS.SYS", DropFileKind::kTribbsSys, 19, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Build("door.cfg");
    WriteConfig(c.path);
    // Emptying the log keeps a line from an earlier case from satisfying the search below; several
    // cases share location 30.
    dir.Write("LINTEL.ERR", "");
    StartAsTheDoorDoes();
    EXPECT_EQ(s().caller.DropFileKind, c.kind);
    EXPECT_EQ(s().Location(), c.step);
    EXPECT_NE(dir.Read("LINTEL.ERR")
                  .find("#  53  in Line " + std::to_string(c.error_location) +
                        "  ON "),
              std::string::npos);
    // A stop is thrown before DoorStart reaches OpenDoorLine.
    EXPECT_FALSE(s().line.com.is_open());
  }
}

TEST_F(DoorStartTest, AMissingDropFileIsShownThenLoggedAtItsLocation) {
  WriteConfig("DOOR.SYS");
  std::string shown;
  // The error screen later replaces this text, so row 19 is captured one second into the 3-second
  // wait. The action has to be queued before DoorStart, whose wait moves the fake clock.
  At(1, [&] { shown = s().screens.local.RowText(19); });
  EXPECT_THROW(DoorStart(s()), ProgramEnd);
  // Screen columns count from 1 and string positions from 0, so text written at column 20 starts
  // at position 19.
  EXPECT_EQ(shown.substr(19, 27), "Error reading System File!!");
  const std::string log = dir.Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 35), "Lintel: ERROR #  53  in Line 30  ON");
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  // The error screen followed.
  EXPECT_EQ(s().screens.local.RowText(20).substr(19, 14), "File not found");
}

TEST_F(DoorStartTest, ADropFileOfNoKnownKindEndsWithTheConfigurationError) {
  // DORINFO12.DEF has two characters where DORINFOx.DEF allows one, and EXITINFO.BBS is not among
  // the kinds the message lists.
  for (const char* path : {"DORINFO12.DEF", "C:\\BBS\\EXITINFO.BBS"}) {
    SCOPED_TRACE(path);
    Build("door.cfg");
    WriteConfig(path);
    // The count is taken before the run so that the later check sees exactly one more bell.
    const uint64_t bells = s().screens.local.bells();
    EXPECT_THROW(DoorStart(s()), ProgramEnd);
    // The message opens with a line break from wherever the cursor stands, so its row is found by
    // its text and the next two rows are counted from there.
    const int row = RowWith("Configuration error!  You must specify the path");
    ASSERT_NE(row, 0);
    EXPECT_EQ(s().screens.local.RowText(row + 1).substr(0, 61),
              "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
    EXPECT_EQ(s().screens.local.RowText(row + 2).substr(0, 53),
              "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.");
    EXPECT_EQ(s().screens.local.bells(), bells + 1);
    EXPECT_EQ(s().Location(), 21);
    // This end throws ProgramEnd without going through ReportError, so nothing is logged.
    EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
  }
}

TEST_F(DoorStartTest, PcboardSysEndsTheRunItselfWhenShortOrWithoutARate) {
  // PCBoard leaves the connect rate blank when no door should run: the door
  // ends at once and silently. A short file shows its message first.
  struct Case {
    const char* name;
    std::string pcboard_sys;
    std::string message;
  };
  // A whole record is 128 bytes. The first case cuts it to 127, one byte short; the second keeps
  // its length and blanks the five characters at offset 18, the connect rate.
  const std::string whole = Record(128, PcboardSysFields());
  const Case cases[] = {
      {"short", whole.substr(0, 127), "Error reading PCBOARD.SYS"},
      {"no connect rate", Patched(whole, {{18, "     "}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("door.cfg");
    WriteConfig("PCBOARD.SYS");
    dir.Write("PCBOARD.SYS", c.pcboard_sys);
    const uint64_t bells = s().screens.local.bells();
    // The fake clock moves when the code waits, so the difference measures the wait itself. Zero
    // proves that the silent end has none.
    const auto start = h->clock.Monotonic();
    EXPECT_THROW(DoorStart(s()), ProgramEnd);
    const auto waited = h->clock.Monotonic() - start;
    if (c.message.empty()) {
      EXPECT_EQ(s().screens.local.bells(), bells);
      EXPECT_EQ(waited, std::chrono::milliseconds(0));
    } else {
      EXPECT_EQ(s().screens.local.bells(), bells + 1);
      EXPECT_NE(RowWith(c.message), 0);
      // A bound above 3 seconds tells this wait from the 3-second one that other ends use.
      EXPECT_GT(waited, std::chrono::seconds(3));  // 4 seconds of 18 ticks
    }
    EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
    EXPECT_EQ(line().opens, 0);
  }
}

// An empty command line names no file, so set-up stops before any reading. The screen is cleared,
// the banner drawn and the text put at row 20, column 20.
TEST_F(DoorStartTest, NoConfigurationFileShowsTheBannerAndEnds) {
  Build("");
  EXPECT_THROW(DoorStart(s()), ProgramEnd);
  EXPECT_EQ(s().screens.local.RowText(20).substr(19, 41),
            "No Configuration file has been specified!");
  EXPECT_EQ(s().screens.local.GetCell(8, 20), (Cell{'#', 0xCF}));
  EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
}

// These faults leave DoorStart as a Fault for the caller to report, unlike a missing drop file,
// which start-up shows and logs itself. LOCAL does not excuse the file: its four kit lines must
// still be there, so three lines or one run past the end.
TEST_F(DoorStartTest, AMissingOrShortConfigurationFileFaultsAtLocation10) {
  struct Case {
    const char* command_line;
    const char* contents;  // nullptr: no file
    int error;
  };
  const Case cases[] = {
      {"door.cfg", nullptr, kFileNotFound},
      {"door.cfg", "DOOR.SYS\r\nTest BBS\r\nPat\r\n", kInputPastEnd},
      {"door.cfg LOCAL", nullptr, kFileNotFound},
      {"LOCAL", nullptr, kFileNotFound},
      {"door.cfg LOCAL", "DOOR.SYS\r\n", kInputPastEnd},
      {"fifo.cfg", nullptr, kPathFileAccessError},  // never waits in open()
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    // A directory for each case keeps one case's door.cfg from being found by the next, which may
    // expect none.
    TempDir scratch(true);
    Build(c.command_line);
    if (c.contents != nullptr) scratch.Write("door.cfg", c.contents);
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here. The last
    // case therefore hangs unless the file's kind is checked before it is opened.
    mkfifo("fifo.cfg", 0644);
    try {
      DoorStart(s());
      ADD_FAILURE() << "DoorStart returned";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.error_number(), c.error);
      EXPECT_EQ(fault.location().value_or(s().Location()), 10);
    }
  }
}

// No drop file is written at all, so the sysop's values must come from start-up itself. DoorStart
// returns after painting the status line, before the line is opened or the carrier watch armed.
TEST_F(DoorStartTest, LocalModeSetsUpTheSysopAndSkipsTheKitsLines) {
  struct Case {
    const char* drop_file;
    Lines extra;
  };
  const Case cases[] = {
      {"DOOR.SYS", {}},
      {"GTUSER.BBS", {"2", "5"}},  // the port and node lines are passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop_file);
    Build("door.cfg local");
    h->clock.SetTime({2026, 12, 22, 9, 7, 0});
    WriteConfig(c.drop_file, c.extra);
    DoorStart(s());
    const CallerRecord& r = s().caller;
    EXPECT_EQ(r.UserName, "SysOp");
    EXPECT_EQ(r.FirstName, "SysOp");
    EXPECT_EQ(r.MinutesLeft, 999);
    EXPECT_EQ(r.TimesOn, 1);
    EXPECT_EQ(r.BbsName, "Local");
    EXPECT_EQ(r.ComPortNumber, 1);
    EXPECT_EQ(r.NodeNumber, 1);
    EXPECT_TRUE(r.LocalMode);
    EXPECT_TRUE(r.LocalDisplayOn);
    EXPECT_EQ(r.LogonTime, "09:07");
    EXPECT_EQ(r.LogonMinute, 9 * 60 + 7);
    // The date is month, day and two-digit year run together: 22 December 2026 gives "122226".
    EXPECT_EQ(r.LastCallDate, "122226");
    EXPECT_EQ(r.BaudRate, "LOCAL");
    EXPECT_EQ(r.PortRate, "LOCAL");
    EXPECT_TRUE(r.Ansi);
    EXPECT_TRUE(r.Color);
    EXPECT_EQ(r.DropFileKind, DropFileKind::kNone);  // no drop file is read
    EXPECT_EQ(h->ports.line->opens, 0);
    EXPECT_FALSE(s().line.com.event.Armed);
    ASSERT_TRUE(s().ConfigFile);
    // In the GTUSER.BBS case a read of "2" here would mean that the port line had been left for
    // the door.
    EXPECT_EQ(s().ConfigFile->ReadLine(), "door 1");
  }
}

TEST_F(DoorStartTest, GtuserTakesPortAndNodeFromLines5And6) {
  struct Case {
    Lines extra;
    bool door_lines;
    std::string com_port;
    Int port;
    Int node;
    std::optional<std::string> next_line;
  };
  const Case cases[] = {
      {{}, false, "", 1, 1, std::nullopt},  // a four-line file
      {{"3", "7"}, true, "3", 3, 7, "door 1"},
      {{"0", "-2"}, true, "0", 1, 1, "door 1"},
      {{"2"}, false, "2", 2, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extra.size() << " extra lines");
    Build("door.cfg");
    WriteConfig("GTUSER.BBS", c.extra, c.door_lines);
    dir.Write("GTUSER.BBS",
              "B JOHN PUBLIC X 38400,14400 ANSI 12-01-95 60 45 09:55\r\n");
    DoorStart(s());
    EXPECT_EQ(s().caller.DropFileKind, DropFileKind::kGtuserBbs);
    EXPECT_EQ(s().caller.ComPort, c.com_port);
    EXPECT_EQ(s().caller.ComPortNumber, c.port);
    EXPECT_EQ(s().caller.NodeNumber, c.node);
    EXPECT_EQ(h->ports.last_port, c.port);
    ASSERT_TRUE(s().ConfigFile);
    EXPECT_EQ(s().ConfigFile->ReadLine(), c.next_line);
  }
}

TEST_F(DoorStartTest, UserinfoIsReadAfterTheDoorSysBesideIt) {
  WriteConfig("NODE1\\USERINFO.DAT");
  // The directory is lower-case while the configuration says NODE1, so the lookup must ignore
  // case.
  dir.Write("node1/DOOR.SYS", CrLfLines(SampleDoorSys()));
  // The other lines stay blank, so whatever they do not supply has to survive from the DOOR.SYS:
  // security level 50 and port 2.
  Lines userinfo(19, "");
  userinfo[0] = "JANE DOE";
  userinfo[1] = "19200";
  userinfo[7] = "42";
  dir.Write("node1/USERINFO.DAT", CrLfLines(userinfo));
  DoorStart(s());
  const CallerRecord& c = s().caller;
  EXPECT_EQ(c.DropFileKind, DropFileKind::kUserinfoDat);
  EXPECT_EQ(c.DropFilePath, "NODE1\\USERINFO.DAT");
  EXPECT_EQ(c.UserName, "JANE DOE");
  EXPECT_EQ(c.MinutesLeft, 42);
  EXPECT_EQ(c.SecurityLevel, 50);  // from the DOOR.SYS
  EXPECT_EQ(h->ports.last_port, 2);
}

TEST_F(DoorStartTest, TheConnectionDecidesLocalModeAndTheFirstName) {
  struct Case {
    const char* baud_rate;
    const char* user_name;
    const char* first_name;
    bool local_mode;
  };
  const Case cases[] = {
      {"38400", "JOHN Q PUBLIC", "JOHN", false},
      {"LOCAL", "JOHN Q PUBLIC", "JOHN", true},
      {"38400", "SYSOP", "", false},  // no blank: no first name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud_rate);
    Build("door.cfg");
    Lines door_sys = SampleDoorSys();
    door_sys[1] = c.baud_rate;
    door_sys[9] = c.user_name;
    WriteDoorSysRun(door_sys);
    DoorStart(s());
    EXPECT_EQ(s().caller.FirstName, c.first_name);
    EXPECT_EQ(s().caller.LocalMode, c.local_mode);
    EXPECT_EQ(s().line.com.is_open(), !c.local_mode);
    EXPECT_EQ(s().line.com.event.Armed, !c.local_mode);
  }
}

TEST_F(DoorStartTest, ALineTheSysopNamesWinsOverADropFilesLocal) {
  // DOOR32.SYS comm type 0, as WWIV writes it for every caller.
  int fds[2];
  // A real socket is needed for the case that passes a descriptor by number; the pair supplies one
  // without a network.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  struct Case {
    std::string command_line;
    std::string socket;  // LINTEL_SOCKET
    bool local_mode;
    bool port_opened;  // the fake line (standard I/O here)
  };
  // The drop file says local in all these cases. /FD or a numeric LINTEL_SOCKET overrides that,
  // "five" does not, and LOCAL on the command line beats /FD.
  const Case cases[] = {
      {"door.cfg", "", true, false},
      {"door.cfg /FD", "", false, true},
      {"door.cfg", std::to_string(fds[0]), false, false},
      {"door.cfg", "five", true, false},  // no descriptor: not a line
      {"door.cfg LOCAL /FD", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line + " LINTEL_SOCKET=" + c.socket);
    Build(c.command_line);
    if (!c.socket.empty()) h->env.Set("LINTEL_SOCKET", c.socket);
    WriteConfig("DOOR32.SYS");
    dir.Write("DOOR32.SYS",
              CrLfLines({"0", "0", "38400", "WWIV 5.9", "7", "JOHN Q PUBLIC",
                         "JQP", "50", "60", "1", "1"}));
    DoorStart(s());
    EXPECT_EQ(s().caller.LocalMode, c.local_mode);
    EXPECT_EQ(s().line.com.is_open(), !c.local_mode);
    // With a socket the line is open yet the fake port's count stays 0, because the caller is
    // reached through the descriptor instead.
    EXPECT_EQ(h->ports.line->opens, c.port_opened ? 1 : 0);
    EXPECT_EQ(s().line.com.event.Armed, !c.local_mode);
    // A caller on the line is shown at the drop file's speed.
    EXPECT_EQ(s().caller.BaudRate, !c.local_mode ? "38400" : "LOCAL");
    if (!c.local_mode) {
      s().caller.LocalDisplayOn = true;  // DOOR32.SYS has no local-screen flag
      ShowStatusLine(s());
      EXPECT_EQ(s().screens.local.RowText(24).substr(0, 9), "1 (38400)")
          << s().screens.local.RowText(24);
    }
    // The line is closed before Build replaces the session for the next case.
    s().line.com.ComClose();
  }
  close(fds[0]);
  close(fds[1]);
}

TEST_F(DoorStartTest,
       ASetUpReadBeforehandIsAppliedWithoutReadingTheFilesAgain) {
  WriteDoorSysRun();
  s().GiveSetUp(ReadNodeSetUp("door.cfg", h->env, h->clock.Now()));
  ASSERT_FALSE(s().setup()->Stop);
  // With both files gone, a second read would fault, so success proves that DoorStart used the
  // set-up it was given.
  unlink("door.cfg");
  unlink("DOOR.SYS");
  DoorStart(s());
  // DoorStart copies the caller into the session; moving it out would leave this name empty.
  EXPECT_EQ(s().setup()->caller.UserName, "JOHN Q PUBLIC");  // kept whole
  EXPECT_EQ(s().caller.UserName, "JOHN Q PUBLIC");
  EXPECT_EQ(s().caller.BbsName, "Test BBS");
  EXPECT_TRUE(s().line.com.is_open());
  ASSERT_TRUE(s().ConfigFile);
  // The door's lines also come from the set-up held in memory, since door.cfg no longer exists.
  EXPECT_EQ(s().ConfigFile->ReadLine(), "door 1");
}

TEST_F(DoorStartTest, AStopFoundBeforehandEndsStartUpAsItsOwnStepWould) {
  WriteConfig("DOOR.SYS");  // and no DOOR.SYS
  s().GiveSetUp(ReadNodeSetUp("door.cfg", h->env, h->clock.Now()));
  ASSERT_TRUE(s().setup()->Stop);
  EXPECT_EQ(s().setup()->Stop->reason, SetUpStop::Reason::kMissingFile);
  // The drop file appears after the set-up was read. If DoorStart looked again it would find it
  // and start normally; the recorded stop must win and log location 30.
  dir.Write("DOOR.SYS", CrLfLines(SampleDoorSys()));  // too late
  EXPECT_THROW(DoorStart(s()), ProgramEnd);
  EXPECT_EQ(dir.Read("LINTEL.ERR").substr(0, 35),
            "Lintel: ERROR #  53  in Line 30  ON");
}

}  // namespace
}  // namespace qorvetta
