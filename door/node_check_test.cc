#include "door/node_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "platform/environment.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/pcboard_test_fixture.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// The sample DOOR.SYS: COM2, JOHN Q PUBLIC, home phone 217-555-0100, 90
// minutes left.
const Lines kDoorSys = WithLine(kDoorSys52, 19, "90");

class NodeCheckTest : public ::testing::Test {
 public:
  void SetUp() override {
    WriteConfig("DOOR.SYS");
    dir_.Write("DOOR.SYS", JoinLines(kDoorSys));
    dir_.Write("IM.LOG", "NMBR = 2175550100\r\n");
    dir_.Write("KALIX001.LOG", "");
    dir_.Write("Upgrade.bat", "exit 0\n");
    dir_.Write("QORVETTA.TXT", "Type your number\r\n");
  }

  void WriteConfig(const std::string& drop_file,
                   const std::string& caller_id = "IM.LOG",
                   const std::string& verifier = "KALIX001.LOG",
                   const std::string& phone = "Y",
                   const Lines& extra_kit_lines = {}) {
    Lines lines = {drop_file, "The Example BBS", "Sam", "Sysop"};
    lines.insert(lines.end(), extra_kit_lines.begin(), extra_kit_lines.end());
    for (const std::string& l : Lines{"qorvetta", caller_id, verifier, phone}) {
      lines.push_back(l);
    }
    dir_.Write("door.cfg", JoinLines(lines));
  }

  // Runs the check on `command_line`; the report is in report_.
  bool Check(const std::string& command_line = "door.cfg /FD") {
    report_.clear();
    return CheckNode(command_line, env_, LocalTime{2026, 12, 22, 14, 5, 9},
                     report_);
  }

  bool Says(std::string_view text) const {
    return report_.find(text) != std::string::npos;
  }

  TempDir dir_{true};  // the check runs in the node's directory
  MapEnvironment env_;
  std::string report_;
};

// Names, sizes and modification times of everything under `path`.
std::map<std::string, std::pair<off_t, long>> Snapshot(
    const std::string& path) {
  std::map<std::string, std::pair<off_t, long>> files;
  DIR* d = opendir(path.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    lstat((path + "/" + name).c_str(), &st);
    files[name] = {st.st_size,
                   st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
    if (S_ISDIR(st.st_mode)) {
      for (auto& [sub, info] : Snapshot(path + "/" + name)) {
        files[name + "/" + sub] = info;
      }
    }
  }
  closedir(d);
  return files;
}

TEST_F(NodeCheckTest, ReadyNodeIsReportedReadyAndNothingIsWritten) {
  const auto before = Snapshot(dir_.path());
  EXPECT_TRUE(Check()) << report_;
  EXPECT_EQ(Snapshot(dir_.path()), before);
  EXPECT_TRUE(Says("kind: DOOR.SYS")) << report_;
  EXPECT_TRUE(Says("name: JOHN Q PUBLIC"));
  EXPECT_TRUE(Says("time left: 90 minutes"));
  EXPECT_TRUE(Says("standard input and output (/FD)"));
  EXPECT_TRUE(
      Says("caller's character set: CP437 (LINTEL_CHARSET is not set)"));
  EXPECT_TRUE(Says("caller-ID log check: on"));
  EXPECT_TRUE(Says("drop-file phone check: on (home phone \"217-555-0100\")"));
  EXPECT_TRUE(Says("Upgrade.bat: Upgrade.bat (found)"));
  EXPECT_TRUE(Says("QOROK.TXT: not found (optional"));
  EXPECT_TRUE(Says("The node is ready."));
}

TEST_F(NodeCheckTest, FailingNodeWritesNothingEither) {
  // A drop file that is missing and a port with no device: start-up would
  // have written LINTEL.ERR.
  WriteConfig("GONE\\DOOR.SYS");
  env_.Set("LINTEL_COM2", dir_ / "no-such-tty");
  const auto before = Snapshot(dir_.path());
  EXPECT_FALSE(Check("door.cfg"));
  EXPECT_EQ(Snapshot(dir_.path()), before);
  EXPECT_FALSE(dir_.Exists("LINTEL.ERR"));
}

TEST_F(NodeCheckTest, EachProblemIsNamed) {
  struct Case {
    const char* name;
    std::function<void(NodeCheckTest&)> setup;
    const char* problem;
  };
  const Case cases[] = {
      {"missing caller-ID log", [](NodeCheckTest&) { unlink("IM.LOG"); },
       "the caller-ID log \"IM.LOG\" is missing: every caller fails"},
      {"NONE with a trailing blank",
       [](NodeCheckTest& t) { t.WriteConfig("DOOR.SYS", "NONE "); },
       "\"NONE \" with a blank"},
      {"Y with a trailing blank",
       [](NodeCheckTest& t) {
         t.WriteConfig("DOOR.SYS", "IM.LOG", "KALIX001.LOG", "Y ");
       },
       "only a lone Y switches the check on"},
      {"configuration file too short",
       [](NodeCheckTest& t) {
         t.dir_.Write("door.cfg",
                      JoinLines({"DOOR.SYS", "BBS", "A", "B", "x", "IM.LOG"}));
       },
       "the configuration file is too short: it has 6 lines"},
      {"no drop file kind",
       [](NodeCheckTest& t) { t.WriteConfig("CALLER.TXT"); },
       "is of no kind the door reads"},
      {"drop file missing",
       [](NodeCheckTest& t) { t.WriteConfig("NODE9\\DOOR.SYS"); },
       "resolves to no file: nothing in . matches \"NODE9\""},
      {"no Upgrade.bat", [](NodeCheckTest&) { unlink("Upgrade.bat"); },
       "Upgrade.bat is not here"},
      {"caller with no time",
       [](NodeCheckTest& t) {
         t.dir_.Write("DOOR.SYS", JoinLines(WithLine(kDoorSys, 19, "0")));
       },
       "the caller has no time left"},
      {"substitution variable unset",
       [](NodeCheckTest& t) { t.WriteConfig("%PCBDIR%DOOR.SYS"); },
       "line 1 uses %PCBDIR% but PCBDIR is not set"},
      {"unknown character set",
       [](NodeCheckTest& t) { t.env_.Set("LINTEL_CHARSET", "latin1"); },
       "LINTEL_CHARSET=latin1 is not CP437, UTF-8 or AUTO"},
      // Last: SetUp cannot write door.cfg again once it is a FIFO.
      {"configuration file a FIFO",
       [](NodeCheckTest&) {
         unlink("door.cfg");
         mkfifo("door.cfg", 0644);
       },
       "\"DOOR.CFG\" resolves to no file: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.setup(*this);
    EXPECT_FALSE(Check()) << c.name << "\n" << report_;
    EXPECT_TRUE(Says("PROBLEM: ")) << c.name;
    EXPECT_TRUE(Says(c.problem)) << c.name << "\n" << report_;
    EXPECT_TRUE(Says("the node is not ready")) << c.name;
  }
}

TEST_F(NodeCheckTest, DosPathsResolveThroughTheirDriveVariable) {
  dir_.Write("bbs/Node1/door.sys", JoinLines(kDoorSys));
  dir_.Write("logs/im.log", "NMBR = 2175550100\r\n");
  WriteConfig("C:\\BBS\\NODE1\\DOOR.SYS", "C:\\LOGS\\IM.LOG");

  env_.Set("LINTEL_DRIVE_C", dir_.path());
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("drop file: C:\\BBS\\NODE1\\DOOR.SYS -> " + dir_.path() +
                   "/bbs/Node1/door.sys (found)"))
      << report_;
  EXPECT_TRUE(Says(dir_.path() + "/logs/im.log (found)"));

  env_ = MapEnvironment();
  EXPECT_FALSE(Check());
  EXPECT_TRUE(Says("is on drive C: but LINTEL_DRIVE_C is not set")) << report_;
  EXPECT_TRUE(Says("nothing in / matches \"BBS\"")) << report_;
}

TEST_F(NodeCheckTest, LineDeviceIsFoundWithoutOpeningIt) {
  // Without /FD the line is the drop file's COM2.
  env_.Set("LINTEL_COM2", dir_ / "missing-tty");
  EXPECT_FALSE(Check("door.cfg"));
  EXPECT_TRUE(Says("COM2: " + dir_.path() + "/missing-tty (from LINTEL_COM2)"));
  EXPECT_TRUE(Says("does not exist")) << report_;

  env_.Set("LINTEL_COM2", dir_ / "Upgrade.bat");
  EXPECT_FALSE(Check("door.cfg"));
  EXPECT_TRUE(Says("is not a terminal")) << report_;

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  env_.Set("LINTEL_COM2", ptsname(master));
  EXPECT_TRUE(Check("door.cfg")) << report_;
  EXPECT_TRUE(Says("exists and is a terminal"));
  close(master);

  // Local mode has no drop file, so no home phone to compare with.
  WriteConfig("DOOR.SYS", "IM.LOG", "KALIX001.LOG", "N");
  EXPECT_TRUE(Check("door.cfg LOCAL")) << report_;
  EXPECT_TRUE(Says("none: local mode (LOCAL on the command line)"));
  EXPECT_TRUE(Says("name: SysOp"));
}

TEST_F(NodeCheckTest, EveryDropFileKindIsReadAsTheDoorReadsIt) {
  const Lines& dorinfo = kDorinfo;
  const Lines& callinfo = kCallinfo;
  const Lines& sfdoors = kSfdoors;
  const Lines tribbs = {"17",
                        "JOHN PUBLIC",
                        "SECRET",
                        "110",
                        "N",
                        "Y",
                        "60",
                        "217-555-0100",
                        "SPRINGFIELD, IL",
                        "01/02/70",
                        "3",
                        "2",
                        "14400",
                        "38400",
                        "held",
                        "Y",
                        "The BBS",
                        "PAT SYSOP"};
  const Lines& userinfo = kUserinfo;
  struct Case {
    std::string drop_file;
    std::function<void(TempDir&, MapEnvironment&)> place;
    std::string kind;
    std::string caller;
  };
  const Case cases[] = {
      {"DOOR.SYS",
       [](TempDir& d, MapEnvironment&) {
         d.Write("DOOR.SYS", JoinLines(kDoorSys));
       },
       "DOOR.SYS", "JOHN Q PUBLIC"},
      {"DORINFO1.DEF",
       [&](TempDir& d, MapEnvironment&) {
         d.Write("DORINFO1.DEF", JoinLines(dorinfo));
       },
       "DORINFOx.DEF", "JOHN PUBLIC"},
      {"CALLINFO.BBS",
       [&](TempDir& d, MapEnvironment&) {
         d.Write("CALLINFO.BBS", JoinLines(callinfo));
       },
       "CALLINFO.BBS", "JOHN PUBLIC"},
      {"SFDOORS.DAT",
       [&](TempDir& d, MapEnvironment&) {
         d.Write("SFDOORS.DAT", JoinLines(sfdoors));
       },
       "SFDOORS.DAT", "JOHN PUBLIC"},
      {"TRIBBS.SYS",
       [&](TempDir& d, MapEnvironment&) {
         d.Write("TRIBBS.SYS", JoinLines(tribbs));
       },
       "TRIBBS.SYS", "JOHN PUBLIC"},
      {"USERINFO.DAT",
       [&](TempDir& d, MapEnvironment&) {
         d.Write("DOOR.SYS", JoinLines(kDoorSys));
         d.Write("USERINFO.DAT", JoinLines(userinfo));
       },
       "USERINFO.DAT", "JOHN Q PUBLIC"},
      {"GTUSER.BBS",
       [](TempDir& d, MapEnvironment&) {
         d.Write("GTUSER.BBS",
                 "B JOHN PUBLIC X 38400,14400 ANSI 12-01-95 60 45 13:55\r\n");
       },
       "GTUSER.BBS", "JOHN PUBLIC"},
      {"C:\\PCB\\PCBOARD.SYS",
       [](TempDir& d, MapEnvironment& env) {
         env.Set("LINTEL_DRIVE_C", d.path());
         d.Write("pcb/PCBOARD.SYS", Record(128, PcboardSysFields()));
         d.Write("pcb/Users",
                 UsersFile(3, 2, Record(400, UsersRecordFields())));
         d.Write("pcb/PCBOARD.DAT", PcbDat());
       },
       "PCBOARD.SYS", "JOHN DOE"},
      {"C:\\PCB\\USERS.SYS",
       [](TempDir& d, MapEnvironment& env) {
         env.Set("LINTEL_DRIVE_C", d.path());
         d.Write("pcb/PCBOARD.SYS", Record(128, PcboardSysFields()));
         d.Write("pcb/Users",
                 UsersFile(3, 2, Record(400, UsersRecordFields())));
         d.Write("pcb/PCBOARD.DAT", PcbDat());
         d.Write(
             "pcb/USERS.SYS",
             Record(285, {{0, Int16(1500)}, {40, Pad("JOHN DOE", 26, '\0')}}));
       },
       "USERS.SYS", "JOHN DOE"},
  };
  for (const Case& c : cases) {
    SetUp();
    env_ = MapEnvironment();
    // GTUSER.BBS takes the port and node from two more kit lines.
    WriteConfig(c.drop_file, "IM.LOG", "KALIX001.LOG", "N",
                c.kind == "GTUSER.BBS" ? Lines{"1", "4"} : Lines{});
    c.place(dir_, env_);
    Check();
    EXPECT_TRUE(Says("kind: " + c.kind)) << c.drop_file << "\n" << report_;
    EXPECT_TRUE(Says("name: " + c.caller)) << c.drop_file << "\n" << report_;
    EXPECT_FALSE(Says("would stop")) << c.drop_file << "\n" << report_;
    EXPECT_FALSE(Says("too short")) << c.drop_file << "\n" << report_;
    if (c.kind == "GTUSER.BBS") {
      EXPECT_TRUE(Says("node: 4")) << report_;
    }
    if (c.kind == "USERINFO.DAT") {
      EXPECT_TRUE(Says("reads DOOR.SYS (found)")) << report_;
      EXPECT_TRUE(Says("reads USERINFO.DAT (found)")) << report_;
    }
  }
}

TEST_F(NodeCheckTest, MissingFileADropFileNeedsIsNamed) {
  // USERINFO.DAT comes with a DOOR.SYS beside it.
  WriteConfig("USERINFO.DAT");
  unlink("DOOR.SYS");
  dir_.Write("USERINFO.DAT", "JOHN Q PUBLIC\r\n");
  EXPECT_FALSE(Check());
  EXPECT_TRUE(Says("the drop file needs \"DOOR.SYS\", which is missing"))
      << report_;
}

TEST_F(NodeCheckTest, ALocalDropFileSaysWhichLineTheDoorUses) {
  // DOOR32.SYS comm type 0, as WWIV writes it for a telnet caller.
  WriteConfig("DOOR32.SYS", "IM.LOG", "KALIX001.LOG", "N");
  dir_.Write("DOOR32.SYS",
             JoinLines({"0", "0", "38400", "WWIV 5.9", "7", "JOHN Q PUBLIC",
                        "JQP", "50", "60", "1", "1"}));
  Check("door.cfg");
  EXPECT_TRUE(Says("none: local mode (the drop file's baud rate is LOCAL)"))
      << report_;
  EXPECT_TRUE(Says("name the line: /FD or LINTEL_SOCKET"));

  EXPECT_TRUE(Check("door.cfg /FD")) << report_;
  EXPECT_TRUE(
      Says("the drop file says the call is local; the line named "
           "here is used instead"));
  EXPECT_TRUE(Says("standard input and output (/FD)"));

  env_.Set("LINTEL_SOCKET", "5");
  Check("door.cfg");
  EXPECT_TRUE(Says("the drop file says the call is local")) << report_;
  EXPECT_TRUE(Says("descriptor 5 (LINTEL_SOCKET)"));
}

TEST_F(NodeCheckTest, LinksAndSpecialFilesInTheDoorsWayAreNamed) {
  // A drop file that is a link to the BBS's file is read, with a warning.
  ASSERT_EQ(rename("DOOR.SYS", "bbs-door.sys"), 0);
  ASSERT_EQ(symlink("bbs-door.sys", "DOOR.SYS"), 0);
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("WARNING: DOOR.SYS is a symbolic link")) << report_;
  EXPECT_TRUE(Says("1 warning:"));

  // A FIFO as the error log would hold the door: the check never opens it.
  ASSERT_EQ(mkfifo("LINTEL.ERR", 0644), 0);
  EXPECT_FALSE(Check());
  EXPECT_TRUE(Says("PROBLEM: LINTEL.ERR is not a regular file")) << report_;

  // The register's log, which the door appends to, is named like the rest.
  ASSERT_EQ(symlink("/etc/passwd", "QORUSED.LOG"), 0);
  Check();
  EXPECT_TRUE(Says("WARNING: QORUSED.LOG is a symbolic link")) << report_;
}

TEST_F(NodeCheckTest, ARegisterLockedNowIsNamed) {
  dir_.Write("QORUSED.DAT", "");
  EXPECT_TRUE(Check());
  EXPECT_TRUE(Says("no links, special files or held locks")) << report_;

  // Another process (record locks are per process) holds the register.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open("QORUSED.DAT", O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(Check());  // the door gets past it, once the lock is free
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(
      Says("WARNING: the register QORUSED.DAT is locked now by "
           "process " +
           std::to_string(holder)))
      << report_;

  // With the verifier check off the register is never looked at.
  WriteConfig("DOOR.SYS", "IM.LOG", "NONE");
  EXPECT_TRUE(Check());
  EXPECT_FALSE(Says("locked now"));
}

TEST_F(NodeCheckTest, RootInADirectoryOthersCanWriteIsWarned) {
  if (geteuid() != 0) GTEST_SKIP() << "the warning is for root";
  EXPECT_TRUE(Check());
  EXPECT_FALSE(Says("would run as root")) << report_;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  EXPECT_TRUE(Check());
  EXPECT_TRUE(Says("WARNING: the door would run as root in " + dir_.path() +
                   ", which another user can write"))
      << report_;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
}

TEST_F(NodeCheckTest, ConsoleSocketStateIsReported) {
  env_.Set("LINTEL_CONSOLE", "listen:" + (dir_ / "node1.sock"));
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("node1.sock is free: the door will listen there"));
  env_.Set("LINTEL_CONSOLE", "listen:" + (dir_ / "QORVETTA.TXT"));
  EXPECT_FALSE(Check());
  EXPECT_TRUE(Says("is a file, not a socket")) << report_;
}

TEST_F(NodeCheckTest, ConsoleTerminalTooSmallIsWarned) {
  const struct {
    unsigned short rows, columns;
    bool warned;
  } cases[] = {
      {24, 80, false}, {25, 132, false}, {23, 80, true}, {40, 79, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    int master = -1, slave = -1;
    char name[128];
    winsize size{};
    size.ws_row = c.rows;
    size.ws_col = c.columns;
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, &size), 0);
    env_.Set("LINTEL_CONSOLE", name);
    EXPECT_TRUE(Check()) << report_;  // a warning, not a problem
    EXPECT_EQ(Says("WARNING: the terminal " + std::string(name) + " is " +
                   std::to_string(c.columns) + " x " + std::to_string(c.rows) +
                   ": the console needs 80 x 24"),
              c.warned)
        << report_;
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace qorvetta
