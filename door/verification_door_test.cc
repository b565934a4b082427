// The whole door in memory: fake clock, line and console, real files in a
// temporary node directory. Covers what would take real minutes end to end.
#include "door/verification_door.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include "tests/fakes/lock_holder.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fakes/session_harness.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// A node in `dir`: DOOR.SYS, and a door.cfg with the drop-file phone check
// alone. Returns the DOOR.SYS written.
std::string WriteNode(TempDir& dir) {
  std::string door_sys;
  for (const std::string& l : NodeFixture::DoorSysLines()) {
    door_sys += l + "\r\n";
  }
  dir.Write("DOOR.SYS", door_sys);
  dir.Write("door.cfg",
            "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\nnote\r\nNONE\r\n"
            "NONE\r\nY\r\n");
  return door_sys;
}

// The register is looked at only with a verifier log named: door.cfg names
// one in place of the drop-file phone check.
void UseVerifierLog(TempDir& dir) {
  dir.Write("KALIX001.LOG", "verifier log\r\n");
  dir.Write("door.cfg",
            "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\nnote\r\nNONE\r\n"
            "KALIX001.LOG\r\nN\r\n");
}

class InMemoryDoorTest : public ::testing::Test {
 protected:
  InMemoryDoorTest() : dir_(/*enter=*/true) { WriteNode(dir_); }

  // Runs the door to its end; it must end (normally or by a fault) by itself.
  void Run() { EXPECT_EQ(RunDoor(h_.s), 0); }

  std::string Log() { return dir_.Read("QORLOG.1"); }

  TempDir dir_;
  SessionHarness h_{"door.cfg"};
};

TEST_F(InMemoryDoorTest, TheNumberPromptTimesOutAfter299Seconds) {
  // Enter for the banner; then a digit every 30 seconds, never ten of them.
  h_.clock.After(std::chrono::seconds(1), [this] { h_.line().Type("\r"); });
  for (int i = 1; i <= 9; ++i) {
    h_.clock.After(std::chrono::seconds(30 * i),
                   [this] { h_.line().Type("5"); });
  }
  const auto start = h_.clock.Monotonic();
  Run();
  const auto elapsed = h_.clock.Monotonic() - start;
  EXPECT_GE(elapsed, std::chrono::seconds(299));
  EXPECT_LT(elapsed, std::chrono::seconds(320));
  // Only the header and the caller line: no check ran.
  const std::string log = Log();
  EXPECT_NE(log.find("Caller: JOHN Q PUBLIC\r\n"), std::string::npos);
  EXPECT_EQ(log.find("check"), std::string::npos);
  EXPECT_EQ(log.find("executed"), std::string::npos);
  // The door ended through DoorExit: the goodbye went out, DOOR.SYS back.
  EXPECT_NE(h_.line().sent.find("reloads"), std::string::npos);
  EXPECT_TRUE(dir_.Exists("DOOR.SYS"));
  EXPECT_FALSE(dir_.Exists("LINTEL.ERR"));
}

TEST_F(InMemoryDoorTest, AVerifiedCallerRunsUpgradeWithTheNameAsWords) {
  dir_.Write("upgrade.BAT", "exit 0\n");
  h_.clock.After(std::chrono::seconds(1), [this] { h_.line().Type("\r"); });
  h_.clock.After(std::chrono::seconds(5),
                 [this] { h_.line().Type("5551234567"); });
  h_.clock.After(std::chrono::seconds(10), [this] { h_.line().Type("\r"); });
  Run();
  ASSERT_EQ(h_.runner.runs.size(), 1u);
  const auto& argv = h_.runner.runs[0];
  ASSERT_EQ(argv.size(), 5u);
  EXPECT_EQ(argv[0], "/bin/sh");
  EXPECT_EQ(argv[1], "upgrade.BAT");
  EXPECT_EQ(argv[2], "JOHN");
  EXPECT_EQ(argv[3], "Q");
  EXPECT_EQ(argv[4], "PUBLIC");
  const std::string log = Log();
  EXPECT_NE(log.find("DOOR.SYS......... check OK\r\n"), std::string::npos);
  EXPECT_NE(log.find("KALIX001.LOG routine not executed based on CFG file "
                     "entry\r\nUPGRADE.BAT file has been executed."),
            std::string::npos);
}

TEST_F(InMemoryDoorTest, TheCallerHangingUpAtThePromptEndsTheDoorOnce) {
  h_.clock.After(std::chrono::seconds(1), [this] { h_.line().Type("\r"); });
  h_.clock.After(std::chrono::seconds(20),
                 [this] { h_.line().carrier = false; });
  Run();
  EXPECT_EQ(Log().find("check"), std::string::npos);
  // DOOR.SYS written back (the minutes left line is the door's).
  EXPECT_NE(dir_.Read("DOOR.SYS").find("JOHN Q PUBLIC"), std::string::npos);
  EXPECT_EQ(h_.ports.line->open_ports, 0);
}

// Another process keeping QORUSED.DAT locked: the door waits ten seconds for
// it, then reports the fault; no number is added and Upgrade.bat never runs.
// The log says what became of Upgrade.bat. One that could not start is a
// fault in LINTEL.ERR, and the number it was to upgrade goes back out of the
// register; one that was stopped may have done its work, so the number stays.
TEST_F(InMemoryDoorTest, WhatBecameOfUpgradeIsLogged) {
  using End = CommandRunner::Result::End;
  struct Case {
    const char* name;
    CommandRunner::Result result;
    bool caller_leaves;
    std::string logged;
    std::string register_after;
    bool fault;
  } cases[] = {
      {"ended by itself",
       {End::kExited, 0, 0},
       false,
       "UPGRADE.BAT file has been executed. No way to know if it was "
       "successful.\r\n-",
       "5551234567     ",
       false},
      {"ended by itself with a status other than 0",
       {End::kExited, 3, 0},
       false,
       "UPGRADE.BAT file has been executed. No way to know if it was "
       "successful.\r\nUPGRADE.BAT ended with exit status 3\r\n-",
       "5551234567     ",
       false},
      {"still running at the limit",
       {End::kStopped, -1, 0},
       false,
       "UPGRADE.BAT stopped: still running after 60 seconds\r\n-",
       "5551234567     ",
       false},
      {"still running after the caller left",
       {End::kExited, 0, 0},
       true,
       "UPGRADE.BAT stopped 10 seconds after the caller left\r\n-",
       "5551234567     ",
       false},
      {"not started",
       {End::kNotStarted, -1, E2BIG},
       false,
       "UPGRADE.BAT file could NOT be executed: Argument list too long\r\n"
       "-------------------------------------------------------------------"
       "------------\r\nQORUSED.DAT...... Telephone Number Removed\r\n",
       "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir(/*enter=*/true);
    const std::string door_sys = WriteNode(dir);
    UseVerifierLog(dir);
    dir.Write("Upgrade.bat", "exit 0\n");
    SessionHarness h{"door.cfg"};
    h.runner.result = c.result;
    if (c.caller_leaves) {
      h.runner.waits = 1000;
      h.runner.on_wait = [&h](int i) {
        if (i == 3) h.line().carrier = false;
        h.clock.AdvanceSeconds(1);
      };
    }
    h.clock.After(std::chrono::seconds(1), [&h] { h.line().Type("\r"); });
    h.clock.After(std::chrono::seconds(5),
                  [&h] { h.line().Type("5551234567"); });
    EXPECT_EQ(RunDoor(h.s), 0);
    ASSERT_EQ(h.runner.runs.size(), 1u);
    EXPECT_EQ(h.runner.last_limit, std::chrono::seconds(60));
    const std::string log = dir.Read("QORLOG.1");
    EXPECT_NE(
        log.find("QORUSED.DAT...... Telephone Number Added\r\n" + c.logged),
        std::string::npos)
        << log;
    EXPECT_EQ(dir.Read("QORUSED.DAT"), c.register_after);
    if (c.fault) {
      EXPECT_EQ(
          dir.Read("LINTEL.ERR").rfind("Lintel: ERROR #  75  in Line 120 ", 0),
          0u)
          << dir.Read("LINTEL.ERR");
      EXPECT_EQ(dir.Read("DOOR.SYS"), door_sys);
    } else {
      EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
    }
  }
}

// Beside the register, QORUSED.LOG says who verified each number and when;
// a number refused adds no line.
TEST_F(InMemoryDoorTest, TheRegisterLogSaysWhoVerifiedTheNumberAndWhen) {
  UseVerifierLog(dir_);
  auto verify = [] {
    SessionHarness h{"door.cfg"};
    h.clock.After(std::chrono::seconds(1), [&h] { h.line().Type("\r"); });
    h.clock.After(std::chrono::seconds(5),
                  [&h] { h.line().Type("5551234567"); });
    EXPECT_EQ(RunDoor(h.s), 0);
  };
  verify();
  const std::string line =
      "12-22-2026 10:00:05 node 1 JOHN Q PUBLIC 5551234567\r\n";
  EXPECT_EQ(dir_.Read("QORUSED.LOG"), line);
  verify();
  EXPECT_NE(Log().find("Previously Used"), std::string::npos);
  EXPECT_EQ(dir_.Read("QORUSED.LOG"), line);
}

// The log only tells the sysop who verified a number: one the door cannot
// open (a link in its place, which it does not follow) or write (here the
// file size limit, which fails a write as a full disk does, after the number
// went into the register) leaves the caller verified and upgraded, the
// number registered, and says in the activity log why its line is missing.
TEST_F(InMemoryDoorTest, ARegisterLogTheDoorCannotWriteCostsTheCallerNothing) {
  constexpr rlim_t kSizeLimit = 64 * 1024;
  const struct {
    const char* name;
    std::function<void(TempDir&)> make;
    bool size_limit;
    std::string reason;
  } cases[] = {
      {"a link in its place",
       [](TempDir& d) {
         d.Write("elsewhere", "");
         ASSERT_EQ(symlink("elsewhere", (d / "QORUSED.LOG").c_str()), 0);
       },
       false, "a symbolic link, where the door takes only the file itself"},
      {"a log as large as the door may write a file",
       [](TempDir& d) { d.Write("QORUSED.LOG", std::string(kSizeLimit, 'x')); },
       true, "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir(/*enter=*/true);
    WriteNode(dir);
    UseVerifierLog(dir);
    dir.Write("Upgrade.bat", "exit 0\n");
    c.make(dir);
    SessionHarness h{"door.cfg"};
    h.clock.After(std::chrono::seconds(1), [&h] { h.line().Type("\r"); });
    h.clock.After(std::chrono::seconds(5),
                  [&h] { h.line().Type("5551234567"); });
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    if (c.size_limit) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit = before;
      limit.rlim_cur = kSizeLimit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    EXPECT_EQ(RunDoor(h.s), 0);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(h.runner.runs.size(), 1u);
    EXPECT_EQ(dir.Read("QORUSED.DAT"), "5551234567     ");
    const std::string log = dir.Read("QORLOG.1");
    const std::string said =
        "QORUSED.DAT...... Telephone Number Added\r\n"
        "QORUSED.LOG...... Line NOT Written: " +
        (dir / "QORUSED.LOG") + ": " + c.reason + "\r\n";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_NE(log.find("UPGRADE.BAT file has been executed"), std::string::npos)
        << log;
    EXPECT_FALSE(dir.Exists("LINTEL.ERR")) << dir.Read("LINTEL.ERR");
    EXPECT_EQ(dir.Read("elsewhere"), "");
  }
}

TEST_F(InMemoryDoorTest, ARegisterKeptLockedIsAFaultWithNothingAdded) {
  UseVerifierLog(dir_);
  dir_.Write("upgrade.bat", "exit 0\n");
  dir_.Write("QORUSED.DAT", "");
  LockHolder other(dir_ / "QORUSED.DAT");
  ASSERT_TRUE(other.holding());
  h_.clock.After(std::chrono::seconds(1), [this] { h_.line().Type("\r"); });
  std::chrono::milliseconds typed{};
  h_.clock.After(std::chrono::seconds(5), [this, &typed] {
    h_.line().Type("5551234567");
    typed = h_.clock.Monotonic();
  });
  Run();
  const auto waited = h_.clock.Monotonic() - typed;
  EXPECT_GE(waited, std::chrono::seconds(10));
  EXPECT_LT(waited, std::chrono::seconds(14));
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), "");
  EXPECT_TRUE(h_.runner.runs.empty());
  EXPECT_EQ(
      dir_.Read("LINTEL.ERR").rfind("Lintel: ERROR #  70  in Line 114 ", 0),
      0u);
  EXPECT_NE(Log().find("KALIX001.LOG..... check OK"), std::string::npos);
  EXPECT_EQ(Log().find("Added"), std::string::npos);
}

TEST_F(InMemoryDoorTest, HangingUpWhileTheRegisterIsBusyEndsTheDoorAtOnce) {
  UseVerifierLog(dir_);
  dir_.Write("QORUSED.DAT", "");
  LockHolder other(dir_ / "QORUSED.DAT");
  ASSERT_TRUE(other.holding());
  h_.clock.After(std::chrono::seconds(1), [this] { h_.line().Type("\r"); });
  std::chrono::milliseconds gone{};
  h_.clock.After(std::chrono::seconds(5),
                 [this] { h_.line().Type("5551234567"); });
  h_.clock.After(std::chrono::seconds(8), [this, &gone] {
    h_.line().carrier = false;
    gone = h_.clock.Monotonic();
  });
  Run();
  EXPECT_LT(h_.clock.Monotonic() - gone, std::chrono::seconds(1));
  other.Release();
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), "");
  EXPECT_FALSE(dir_.Exists("LINTEL.ERR"));
  EXPECT_EQ(Log().find("Added"), std::string::npos);
  // Ended as a lost carrier ends: the drop file went back.
  EXPECT_NE(dir_.Read("DOOR.SYS").find("JOHN Q PUBLIC"), std::string::npos);
  EXPECT_EQ(h_.ports.line->open_ports, 0);
}

}  // namespace
}  // namespace qorvetta
