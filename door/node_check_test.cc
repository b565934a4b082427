/*
 * Runs the node check in this process on a temporary node directory, and compares its verdict and
 * the wording of its report with what the sysop should read. The fixture writes a node that is
 * ready; a test then alters files, configuration lines or the environment map, runs the check and
 * searches the report. Rows of a case table share one directory and one map, so the loops
 * overwrite, put back or set up again what an earlier row changed. Real FIFOs, pseudo-terminals,
 * sockets and record locks stand for what a node may meet, and snapshots of the directory show
 * that the check changed nothing.
 */
#include "door/node_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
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

// The members are public because the case tables' lambdas reach them through a NodeCheckTest&; a
// test class derived from this one could not use protected members through a reference to its
// base. Tests also name files relatively, as in unlink("IM.LOG"), which relies on dir_ being the
// current directory.
class NodeCheckTest : public ::testing::Test {
 public:
  // Writes a node that passes without a warning. Some tests call it again between rows: it
  // rewrites the files named here, but removes no others and does not touch env_.
  void SetUp() override {
    WriteConfig("DOOR.SYS");
    dir_.Write("DOOR.SYS", JoinLines(kDoorSys));
    // The same number as the drop file's home phone, 217-555-0100, without its hyphens, so the log
    // and the drop file agree about the caller.
    dir_.Write("IM.LOG", "NMBR = 2175550100\r\n");
    dir_.Write("KALIX001.LOG", "");
    dir_.Write("Upgrade.bat", "exit 0\n");
    dir_.Write("QORVETTA.TXT", "Type your number\r\n");
    dir_.Write("QOROK.TXT", "You are verified\r\n");
    dir_.Write("QORNG.TXT", "Not verified\r\n");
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
    // CheckNode adds to the string it is given, so without this a phrase from an earlier call
    // could satisfy a later Says. The time passed is a constant, which keeps the report
    // independent of the day the test runs.
    report_.clear();
    return CheckNode(command_line, env_, LocalTime{2026, 12, 22, 14, 5, 9},
                     report_);
  }

  // A plain, case-sensitive substring search. A number at the start of a phrase can match the tail
  // of a longer one, so tests that count warnings put a newline before it: "\n1 warning:\n" does
  // not match "11 warnings:".
  bool Says(std::string_view text) const {
    return report_.find(text) != std::string::npos;
  }

  TempDir dir_{true};  // the check runs in the node's directory
  // Nothing is set until a test sets it, whatever the environment of the test runner holds; the
  // report's "is not set" phrases depend on that.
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
    // Following "." would recurse into the same directory without end, and ".." would climb out of
    // it.
    if (name == "." || name == "..") continue;
    struct stat st {};
    // lstat describes a symbolic link itself, so a planted link is recorded as a link and a linked
    // directory is not entered. It opens nothing, so a FIFO cannot block the walk.
    lstat((path + "/" + name).c_str(), &st);
    // The time is kept in nanoseconds, so a file rewritten with the same length still shows.
    // Access times are left out, because reading is what the check is meant to do.
    files[name] = {st.st_size,
                   st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
    if (S_ISDIR(st.st_mode)) {
      // Entries of a subdirectory are keyed by their path from the top, such as "pcb/Users", so
      // equal names in different directories stay apart.
      for (auto& [sub, info] : Snapshot(path + "/" + name)) {
        files[name + "/" + sub] = info;
      }
    }
  }
  closedir(d);
  return files;
}

TEST_F(NodeCheckTest, ReadyNodeIsReportedReadyAndNothingIsWritten) {
  // Taken after SetUp has written the node, so a difference can only come from the check.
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
  EXPECT_TRUE(Says("QOROK.TXT: QOROK.TXT (found)"));
  // SetUp writes no QORLOG.3. Together with the equal snapshots, this shows that the check tried
  // the log without creating it.
  EXPECT_TRUE(
      Says("activity log QORLOG.3: not there yet; the door may "
           "create it"));
  EXPECT_TRUE(Says("The node is ready."));
  EXPECT_FALSE(Says("WARNING")) << report_;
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

// Each row spoils a ready node in one way, and must give a negative verdict, a PROBLEM line and
// the phrase that names the cause. The phrase matters most: the verdict alone would also be
// negative for some other reason.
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
         // Six lines instead of the usual eight: the file ends at the caller-ID log, so the
         // verifier and phone lines are absent. The count must agree with the "6 lines" in the
         // expected phrase.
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
         // Opening a FIFO to read blocks until a writer comes, so a check that simply opened its
         // configuration would hang here. The expected phrase says DOOR.CFG although the command
         // line says door.cfg: the report shows the name in upper case.
         unlink("door.cfg");
         mkfifo("door.cfg", 0644);
       },
       "\"DOOR.CFG\" resolves to no file: it is not a regular file"},
  };
  for (const Case& c : cases) {
    // Undoes the file changes of the row before. Variables in env_ stay, so one that a row sets is
    // still set for the rows after it.
    SetUp();
    c.setup(*this);
    EXPECT_FALSE(Check()) << c.name << "\n" << report_;
    EXPECT_TRUE(Says("PROBLEM: ")) << c.name;
    EXPECT_TRUE(Says(c.problem)) << c.name << "\n" << report_;
    EXPECT_TRUE(Says("the node is not ready")) << c.name;
  }
}

TEST_F(NodeCheckTest, DosPathsResolveThroughTheirDriveVariable) {
  // The case on disk differs from the upper-case DOS path on purpose. The path must be matched
  // without regard to case, and the report must show the spelling found on disk,
  // /bbs/Node1/door.sys.
  dir_.Write("bbs/Node1/door.sys", JoinLines(kDoorSys));
  dir_.Write("logs/im.log", "NMBR = 2175550100\r\n");
  WriteConfig("C:\\BBS\\NODE1\\DOOR.SYS", "C:\\LOGS\\IM.LOG");

  env_.Set("LINTEL_DRIVE_C", dir_.path());
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("drop file: C:\\BBS\\NODE1\\DOOR.SYS -> " + dir_.path() +
                   "/bbs/Node1/door.sys (found)"))
      << report_;
  EXPECT_TRUE(Says(dir_.path() + "/logs/im.log (found)"));

  // With the drive variable gone, C: is looked up from the root directory, so the first part that
  // fails is "BBS" in "/". This expects the machine running the test to have no /bbs in any
  // spelling.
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

  // An ordinary file that exists, to separate "is not a terminal" from the "does not exist" above.
  env_.Set("LINTEL_COM2", dir_ / "Upgrade.bat");
  EXPECT_FALSE(Check("door.cfg"));
  EXPECT_TRUE(Says("is not a terminal")) << report_;

  // O_NOCTTY keeps the new terminal from becoming the test's controlling terminal. The slave's
  // name can be used only after grantpt and unlockpt, and only while this master is open, so it is
  // closed at the very end.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  env_.Set("LINTEL_COM2", ptsname(master));
  EXPECT_TRUE(Check("door.cfg")) << report_;
  EXPECT_TRUE(Says("exists and is a terminal"));

  // Local mode has no drop file, so no home phone to compare with; its
  // console is the terminal.
  WriteConfig("DOOR.SYS", "IM.LOG", "KALIX001.LOG", "N");
  env_.Set("LINTEL_CONSOLE", ptsname(master));
  EXPECT_TRUE(Check("door.cfg LOCAL")) << report_;
  EXPECT_TRUE(Says("none: local mode (LOCAL on the command line)"));
  EXPECT_TRUE(Says("name: SysOp"));
  close(master);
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
    // Writes the row's drop file with whatever must lie beside it, and sets the drive variable if
    // the path needs one.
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
         // A 285-byte record with two fields given: a 16-bit number at offset 0 and the caller's
         // name at offset 40.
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
    // The verdict is not looked at: this test asks only which kind was recognised and which caller
    // was read from it.
    Check();
    EXPECT_TRUE(Says("kind: " + c.kind)) << c.drop_file << "\n" << report_;
    EXPECT_TRUE(Says("name: " + c.caller)) << c.drop_file << "\n" << report_;
    EXPECT_FALSE(Says("would stop")) << c.drop_file << "\n" << report_;
    // The phrase also covers a configuration file that is too short, so it would catch a
    // GTUSER.BBS row written without its two extra lines.
    EXPECT_FALSE(Says("too short")) << c.drop_file << "\n" << report_;
    if (c.kind == "GTUSER.BBS") {
      // The second of the two extra kit lines, "1" and "4".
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
  // SetUp wrote this file, so it must go before the companion can be missing.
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
  // The verdict is ignored because it depends on where the test runs: in local mode the console
  // must be a terminal, and here that is the runner's own standard input and output.
  Check("door.cfg");
  EXPECT_TRUE(Says("none: local mode (the drop file's baud rate is LOCAL)"))
      << report_;
  EXPECT_TRUE(Says("name the line: /FD or LINTEL_SOCKET"));

  // The same drop file, but /FD names a line, and that wins over the comm type 0 in the file. The
  // caller is then remote, and the missing console no longer counts against the node.
  EXPECT_TRUE(Check("door.cfg /FD")) << report_;
  EXPECT_TRUE(
      Says("the drop file says the call is local; the line named "
           "here is used instead"));
  EXPECT_TRUE(Says("standard input and output (/FD)"));

  env_.Set("LINTEL_SOCKET", "5");
  // Whether descriptor 5 is open, and on what, depends on the test process, so only the choice of
  // line is tested and not the verdict.
  Check("door.cfg");
  EXPECT_TRUE(Says("the drop file says the call is local")) << report_;
  EXPECT_TRUE(Says("descriptor 5 (LINTEL_SOCKET)"));
}

// A drop file that is a link to the BBS's file is read, with a warning.
TEST_F(NodeCheckTest, ADropFileLinkIsWarned) {
  // The link's target is relative and in the same directory. The node stays ready because the drop
  // file is only read; a link in place of a file that the door writes is treated more strictly, as
  // the next test shows.
  ASSERT_EQ(rename("DOOR.SYS", "bbs-door.sys"), 0);
  ASSERT_EQ(symlink("bbs-door.sys", "DOOR.SYS"), 0);
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("WARNING: DOOR.SYS is a symbolic link")) << report_;
  EXPECT_TRUE(Says("1 warning:"));
}

// The files the door writes, tried as the door opens them: what it refuses
// is a problem, the error log and the register's log (which it gets past) a
// warning, and the register's files count only while the register is on. The
// check opens no FIFO for long and leaves every file as it was.
TEST_F(NodeCheckTest, WhatTheDoorWouldRefuseToWriteIsAProblem) {
  const struct {
    const char* kind;
    // Puts the obstacle at the given name. The lambdas return void, as ASSERT_EQ requires, and a
    // failed one leaves only the lambda, not the test.
    std::function<void(const std::string&)> make;
    const char* why;  // the door's own reason
  } kinds[] = {
      {"a link",
       [](const std::string& name) {
         // The target exists and can be written, so an open that followed the link would succeed.
         // The snapshot covers the target too and would show a write through the link.
         ASSERT_EQ(symlink("QORVETTA.TXT", name.c_str()), 0);
       },
       ": a symbolic link, where the door takes only the file itself"},
      {"a FIFO",
       [](const std::string& name) {
         ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
       },
       ": a FIFO, not a regular file"},
      {"a directory",
       [](const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); },
       ": Is a directory"},
  };
  const struct {
    const char* name;
    const char* what;
    bool problem;  // else a warning
  } files[] = {
      {"QORLOG.3", "activity log", true},
      {"QORUSED.DAT", "register", true},
      {"QORUSED.LOG", "register log", false},
      {"LINTEL.ERR", "error log", false},
  };
  // Three kinds of obstacle times four files gives twelve rows. SetUp is not called between them,
  // so each row must remove its own obstacle and restore the configuration.
  for (const auto& kind : kinds) {
    for (const auto& file : files) {
      SCOPED_TRACE(std::string(file.name) + " " + kind.kind);
      kind.make(file.name);
      const auto before = Snapshot(dir_.path());
      EXPECT_EQ(Check(), !file.problem) << report_;
      EXPECT_EQ(Snapshot(dir_.path()), before);
      // For a FIFO at QORLOG.3 this gives "PROBLEM: the door cannot open its activity log
      // QORLOG.3: ", then the full path, then ": a FIFO, not a regular file;".
      const std::string said =
          std::string(file.problem ? "PROBLEM" : "WARNING") +
          ": the door cannot open its " + file.what + " " + file.name + ": " +
          (dir_ / file.name) + kind.why + ";";
      EXPECT_TRUE(Says(said)) << said << "\n" << report_;
      // One side must be a std::string: comparing two const char* would compare addresses, not
      // text.
      if (file.name == std::string("QORLOG.3")) {
        EXPECT_TRUE(Says("at 101, on every call")) << report_;
      }
      // With the verifier off the register and its log are never opened.
      const bool register_file = std::string(file.what).starts_with("register");
      WriteConfig("DOOR.SYS", "IM.LOG", "NONE");
      // "register" and "register log" both begin with the word, so both drop out. In effect
      // QORUSED.DAT turns from not ready to ready, QORLOG.3 still fails, and the two warning rows
      // stay ready.
      EXPECT_EQ(Check(), !file.problem || register_file) << report_;
      WriteConfig("DOOR.SYS");
      // rmdir removes the directory, and unlink removes the link or the FIFO; the call that does
      // not suit the kind simply fails. unlink takes away the link itself, so QORVETTA.TXT
      // survives for the next row.
      rmdir(file.name);
      unlink(file.name);
    }
  }
}

// Upgrade.bat read and started as the door reads and starts it: a script the
// door cannot start is a problem, one it starts under its interpreter is not.
TEST_F(NodeCheckTest, AnUpgradeScriptTheDoorCannotStartIsAProblem) {
  dir_.Write("sh-copy", "");
  // With no execute bit at all, even root may not run the file, so the row gives "Permission
  // denied" whoever runs the test.
  ASSERT_EQ(chmod("sh-copy", 0644), 0);
  const struct {
    const char* name;
    std::string first_line;
    // The blank that ends "runs as: /bin/sh " makes the interpreter's name end there, so a longer
    // name that begins the same way does not match.
    const char* says;
    bool ready;
  } cases[] = {
      {"no #! line", "exit 0", "runs as: /bin/sh ", true},
      {"bash", "#!/bin/bash", "runs as: /bin/bash ", true},
      {"an interpreter with its argument", "#!/bin/sh -e",
       "runs as: /bin/sh -e ", true},
      {"a missing interpreter", "#!/usr/local/bin/no-such-shell",
       "Upgrade.bat runs under /usr/local/bin/no-such-shell, which does not "
       "exist: the door cannot start it, and logs error 53 (File not found) "
       "at 120",
       false},
      {"an interpreter that is not executable", "#!" + (dir_ / "sh-copy"),
       "sh-copy, which cannot be run: Permission denied", false},
      {"a directory as the interpreter", "#!/tmp",
       "runs under /tmp, which cannot be run", false},
      {"no interpreter named", "#!", "names no interpreter", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("Upgrade.bat", c.first_line + "\necho \"$@\" > UPGRADE.OUT\n");
    EXPECT_EQ(Check(), c.ready) << report_;
    EXPECT_TRUE(Says(c.says)) << report_;
  }
}

// The screens as the door finds them: the result screens missing leave the
// caller without a word, a screen the door passes over is named.
TEST_F(NodeCheckTest, ScreensTheCallerWouldNotSeeAreWarned) {
  unlink("QORVETTA.TXT");
  unlink("QOROK.TXT");
  unlink("QORNG.TXT");
  ASSERT_EQ(mkfifo("QORNG.TXT", 0644), 0);
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("QORVETTA.TXT: not found (optional")) << report_;
  EXPECT_TRUE(
      Says("WARNING: QOROK.TXT is not here: a verified caller is "
           "never told so"))
      << report_;
  EXPECT_TRUE(Says("WARNING: QORNG.TXT (QORNG.TXT) is passed over as missing"))
      << report_;
  // Two, although three screens are gone: the missing QORVETTA.TXT is optional and gives no
  // warning, while QOROK.TXT is missing and QORNG.TXT is a FIFO.
  EXPECT_TRUE(Says("\n2 warnings:\n")) << report_;
}

// Line 7's NONE switches the register off with the verifier: the check says
// so, and how to keep the register without a verifier.
TEST_F(NodeCheckTest, TheRegisterOffWithTheVerifierIsSaid) {
  WriteConfig("DOOR.SYS", "IM.LOG", "NONE");
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(
      Says("used-number register check: off, with the verifier "
           "check: line 7's NONE switches both off"))
      << report_;
  EXPECT_TRUE(
      Says("to keep the register without a verifier, name an empty "
           "file on line 7"));
  EXPECT_FALSE(Says("QORUSED.DAT:")) << report_;
}

// The drop file's name, its baud rate, the configuration's lines and the
// environment's values reach the sysop's terminal as visible characters.
TEST_F(NodeCheckTest, OutsideTextIsShownSafely) {
  // The literal is split because a hex escape takes every hex digit that follows, so "\x9b2J"
  // would swallow the 2. The bytes C2 9B are one UTF-8 character, U+009B, which the report must
  // show as M-^[ : 0x9b less 0x80 is 0x1b, the escape character.
  Lines lines = WithLine(kDoorSys, 10,
                         "EVIL\x1b]0;owned\x07 NAME\xc2\x9b"
                         "2J");
  lines = WithLine(lines, 2, "38400\x1b[2J");
  dir_.Write("DOOR.SYS", JoinLines(lines));
  WriteConfig("DOOR.SYS\x1b[31m");
  env_.Set("LINTEL_COM2", "/dev/tty\x1b[5m");
  env_.Set("LINTEL_CONSOLE", "/dev/con\x07sole");
  auto all_visible = [this] {
    for (const char c : report_) {
      // Where char is signed, bytes from 0x80 up would be negative and fail the comparison. Such
      // bytes are let through here because they may belong to ordinary UTF-8 text, which is why
      // the C2 9B pair is looked for separately.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(c == '\n' || (b >= 0x20 && b != 0x7f)) << int{b};
    }
    EXPECT_FALSE(Says("\xc2\x9b"));
  };
  Check("door.cfg");
  all_visible();
  EXPECT_TRUE(Says("line 1, drop file: \"DOOR.SYS^[[31m\"")) << report_;

  WriteConfig("DOOR.SYS");
  Check("door.cfg");
  all_visible();
  EXPECT_TRUE(Says("name: EVIL^[]0;owned^G NAMEM-^[2J")) << report_;
  EXPECT_TRUE(Says("baud rate: 38400^[[2J")) << report_;
  EXPECT_TRUE(Says("COM2: /dev/tty^[[5m (from LINTEL_COM2)")) << report_;
  EXPECT_TRUE(Says("the console device /dev/con^Gsole")) << report_;
}

// With no line the sysop at the console is the caller: a door that would run
// without one is a problem; with a caller on a line it is a warning.
TEST_F(NodeCheckTest, LocalModeNeedsAConsole) {
  WriteConfig("DOOR.SYS", "IM.LOG", "KALIX001.LOG", "N");
  const std::string missing = dir_ / "no-such-tty";
  // The order matters: the phrase tested after the loop names the missing device, so that pass
  // must be the last to fill report_.
  for (const std::string& console : {std::string("none"), missing}) {
    SCOPED_TRACE(console);
    env_.Set("LINTEL_CONSOLE", console);
    EXPECT_FALSE(Check("door.cfg LOCAL")) << report_;
    EXPECT_TRUE(
        Says("in local mode the console is the only screen and "
             "keyboard"))
        << report_;
    // The same console setting with a caller on a line: still ready. This is also the report that
    // the expectation after the loop searches.
    EXPECT_EQ(Check("door.cfg /FD"), true) << report_;
  }
  EXPECT_TRUE(Says("WARNING: the console device " + missing +
                   " (LINTEL_CONSOLE) does not exist: the door runs without a "
                   "console and serves its caller all the same"))
      << report_;
  // The check's own standard input and output, as the door's: not a
  // terminal under the test runner unless it runs on one.
  env_.Set("LINTEL_CONSOLE", "");
  if (!isatty(0) || !isatty(1)) {
    EXPECT_FALSE(Check("door.cfg LOCAL"));
    EXPECT_TRUE(
        Says("this check's standard input or output is not a "
             "terminal"))
        << report_;
  }
}

// A socket the environment names is looked at in this process, as the door
// looks at it.
TEST_F(NodeCheckTest, TheSocketIsLookedAtAsTheDoorLooksAtIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // Duplicating and closing at once gives a number that was valid a moment ago and now refers to
  // nothing, without guessing at an unused one.
  const int closed = dup(p[0]);
  close(closed);
  const struct {
    int fd;
    const char* says;
  } cases[] = {
      {pair[0], ": a connected stream socket"},
      {p[0],
       ": not a socket; the door would stop with error 68 (Device "
       "unavailable) at 21"},
      {closed, ": no descriptor of that number is open"},
  };
  for (const auto& c : cases) {
    env_.Set("LINTEL_SOCKET", std::to_string(c.fd));
    // Only the connected socket makes the node ready. The numbers mean something to the check
    // because it runs in this process and shares its descriptors.
    EXPECT_EQ(Check("door.cfg"), c.fd == pair[0]) << report_;
    EXPECT_TRUE(Says("descriptor " + std::to_string(c.fd) + " (LINTEL_SOCKET)" +
                     c.says))
        << report_;
  }
  for (int fd : {pair[0], pair[1], p[0], p[1]}) close(fd);
}

TEST_F(NodeCheckTest, ARegisterLockedNowIsNamed) {
  dir_.Write("QORUSED.DAT", "");
  EXPECT_TRUE(Check());
  EXPECT_TRUE(Says("no links, shared directories or held locks")) << report_;

  // Another process (record locks are per process) holds the register.
  int ready[2];
  // The child writes one byte once it holds the lock, and the parent waits for it, so the check
  // cannot run before the register is locked.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open("QORUSED.DAT", O_RDWR);
    // Start and length stay zero, which locks from the beginning of the file to its end, however
    // far it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // _exit ends the child without running exit handlers or flushing buffers copied from the
    // parent, which could repeat the test runner's output.
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    // Record locks go when their process ends, so the child has to stay alive until it is killed.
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

// Once for the directory, though the drop file names it by its full path
// and the door's own files by ".".
TEST_F(NodeCheckTest, RootInADirectoryOthersCanWriteIsWarnedOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "the warning is for root";
  WriteConfig(dir_ / "DOOR.SYS");
  EXPECT_TRUE(Check());
  // A first run with the directory as TempDir made it, to show that the warning comes from the
  // mode set next and not from being root alone.
  EXPECT_FALSE(Says("would run as root")) << report_;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  EXPECT_TRUE(Check());
  // The mode is put back before the report is examined, so the directory is open to others only
  // for the one check.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
  EXPECT_TRUE(Says("WARNING: the door would run as root in " + dir_.path() +
                   ", which another user can write"))
      << report_;
  // The exact count is what proves that the warning is given once.
  EXPECT_TRUE(Says("\n1 warning:\n")) << report_;
}

TEST_F(NodeCheckTest, ConsoleSocketStateIsReported) {
  env_.Set("LINTEL_CONSOLE", "listen:" + (dir_ / "node1.sock"));
  EXPECT_TRUE(Check()) << report_;
  EXPECT_TRUE(Says("node1.sock is free: the door will listen there"));
  // The door runs without a console and serves its caller all the same.
  env_.Set("LINTEL_CONSOLE", "listen:" + (dir_ / "QORVETTA.TXT"));
  EXPECT_TRUE(Check());
  EXPECT_TRUE(
      Says("WARNING: " + dir_.path() + "/QORVETTA.TXT is a file, not a socket"))
      << report_;
}

TEST_F(NodeCheckTest, ConsoleTerminalTooSmallIsWarned) {
  // 80 x 24 exactly is enough, and larger is fine; one row or one column short is enough for the
  // warning, even when the other measure is generous.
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
    // openpty sets the size on the new terminal and fills in the slave's name. Both ends stay open
    // while the check looks the terminal up by that name.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, &size), 0);
    env_.Set("LINTEL_CONSOLE", name);
    EXPECT_TRUE(Check()) << report_;  // a warning, not a problem
    // The report gives columns first, the reverse of the table: the last row, {40, 79}, is
    // reported as "79 x 40".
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
