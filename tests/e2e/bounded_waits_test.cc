// Nothing the door waits for can hold a node past the caller's time: a
// caller who stops the output, a screen that takes longer than the time
// left, an upgrade script that never ends. The door runs on a clock that
// the test moves on over the minute each of them would take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/moved_clock.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

using WallClock = std::chrono::system_clock;

// The minutes of the clock that began between `from` and `to`: the door
// counts the minutes a call has used by the minutes of the day it saw begin.
int MinutesBegun(WallClock::time_point from, WallClock::time_point to) {
  using std::chrono::floor;
  using std::chrono::minutes;
  return static_cast<int>((floor<minutes>(to) - floor<minutes>(from)).count());
}

// The time from `t` to the next minute of the clock.
std::chrono::duration<double> UntilNextMinute(WallClock::time_point t) {
  return std::chrono::floor<std::chrono::minutes>(t) + std::chrono::minutes(1) -
         t;
}

class BoundedWaitTest : public OnStandardNode<> {
 protected:
  // DOOR.SYS as the BBS wrote it, with `minutes` left.
  void GiveMinutes(int minutes) {
    std::vector<std::string> lines = NodeFixture::DoorSysLines();
    lines[18] = std::to_string(minutes);
    node_.WriteLines("DOOR.SYS", lines);
  }

  // The minutes left that the door wrote back.
  int MinutesWrittenBack() {
    const std::vector<std::string> lines =
        WholeDoorSysLines(node_.dir.Read("DOOR.SYS"));
    return lines.size() == 52 ? std::stoi(lines[18]) : -1;
  }
};

// The caller stops the output with XOFF and never sends XON. The first send
// that stalls for the limit (60 seconds) ends the line, as a hang-up does:
// the goodbye and the carrier-loss path do not wait for it once more each.
TEST_F(BoundedWaitTest, OneStallEndsATtyLine) {
  if (const std::string why = WhyNoMovedClock(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  MovedClock clock;
  DoorProcess::Options o = Options();
  clock.Use(o);
  const WallClock::time_point launched = clock.Now();
  DoorProcess door(o);
  RunToNumberPrompt(door);
  door.Type("\x13");  // XOFF
  door.Type("\r");    // an empty entry: the door says goodbye
  const auto start = clock.Steady();
  // The door's first send after the Enter stalls. Once it has read the
  // Enter, its clock moves on 20 seconds every 2 seconds: the third step
  // takes the stall to its limit, a fourth would find a door that a loaded
  // machine kept from its first send for a while.
  ASSERT_TRUE(door.WaitUntilRead());
  for (int step = 0; step < 5 && !door.Ended(2s); ++step) clock.Advance(20s);
  EXPECT_EQ(door.WaitExit(100s), 0);
  EXPECT_LT(clock.Steady() - start, 100s);
  EXPECT_TRUE(ProcessGroupGone(door));
  // The door counts the clock's whole minutes: the 60 less those that began
  // while it ran, one, or two when it started late in a minute. No more.
  EXPECT_GE(MinutesWrittenBack(), 60 - MinutesBegun(launched, clock.Now()));
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

// Two minutes left and a 3 MB screen that a slow line needs minutes for:
// the time limit ends the call while the screen is on its way.
TEST_F(BoundedWaitTest, TimeLimitHoldsDuringALongScreen) {
  if (const std::string why = WhyNoMovedClock(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  GiveMinutes(2);
  std::string screen = "\x1b[2J\x1b[A";  // moves the cursor: sent whole
  while (screen.size() < 3 * 1024 * 1024) {
    screen += "A line of a very long animation that goes on and on ....\r\n";
  }
  node_.dir.Write("QORVETTA.TXT", screen);
  // The door starts early in a minute of its clock, and the next minute
  // begins once the screen is on its way.
  MovedClock clock;
  clock.Advance(UntilNextMinute(clock.Now()) + 1s);
  DoorProcess::Options o = Options();
  clock.Use(o);
  DoorProcess door(o);
  Continue(door);  // the banner
  ASSERT_TRUE(door.WaitFor("A line of a very long")) << Tail(door);
  clock.Advance(UntilNextMinute(clock.Now()) + 100ms);
  // 20 KB a second: the screen alone would take two and a half minutes.
  EXPECT_EQ(door.RelayUntilExit(1024, 50ms, 100s), 0);
  EXPECT_LT(door.line_output().size(), screen.size());
  EXPECT_TRUE(door.WaitFor("Sorry, but your time has expired!", 5s))
      << Tail(door);
  EXPECT_LE(MinutesWrittenBack(), 1);
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

// An Upgrade.bat that never ends and leaves a child behind: the door stops
// both and goes on, at the limit with the caller on the line, and a few
// seconds after a caller who hangs up meanwhile.
struct EndlessUpgradeCase {
  const char* name;
  bool hang_up;
  const char* logged;
  std::chrono::seconds at_most;  // after the number was typed
};

class EndlessUpgradeTest
    : public BoundedWaitTest,
      public ::testing::WithParamInterface<EndlessUpgradeCase> {};

TEST_P(EndlessUpgradeTest, TheScriptIsStoppedAndTheDoorGoesOn) {
  if (const std::string why = WhyNoMovedClock(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const EndlessUpgradeCase& c = GetParam();
  node_.dir.Write("Upgrade.bat",
                  "sleep 100000 &\necho $! > CHILD.PID\n"
                  "trap '' TERM\nwhile :; do sleep 1; done\n");
  MovedClock clock;
  DoorProcess::Options o = Options();
  clock.Use(o);
  DoorProcess door(o);
  RunToNumberPrompt(door);
  door.Type("5551234567");
  const auto typed = clock.Steady();
  ASSERT_TRUE(door.WaitFor("One Moment Please"));
  // The script has started, and the door has set its limit, once the
  // child's number is written.
  for (int i = 0; i < 1000 && !node_.dir.Exists("CHILD.PID"); ++i) {
    usleep(10000);
  }
  if (c.hang_up) {
    door.HangUp();
  } else {
    door.Mark();
    clock.Advance(60s);
    ASSERT_TRUE(door.WaitFor("to Continue", 90s));  // the success screen
    door.Type("\r");
  }
  EXPECT_EQ(door.WaitExit(100s), 0);
  EXPECT_LT(clock.Steady() - typed, c.at_most);
  const std::string log = node_.dir.Read("QORLOG.1");
  EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  EXPECT_EQ(log.find("has been executed"), std::string::npos);
  const std::string child = node_.dir.Read("CHILD.PID");
  ASSERT_FALSE(child.empty());
  std::ifstream proc("/proc/" + std::to_string(std::stoi(child)) + "/stat");
  const std::string stat(std::istreambuf_iterator<char>(proc), {});
  EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos)
      << "the script's child still runs: " << stat;
  EXPECT_EQ(WholeDoorSysLines(node_.dir.Read("DOOR.SYS")).size(), 52u);
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Upgrade, EndlessUpgradeTest,
    ::testing::Values(
        EndlessUpgradeCase{"CallerWaits", false,
                           "UPGRADE.BAT stopped: still running after 60 "
                           "seconds",
                           80s},
        EndlessUpgradeCase{"CallerHangsUp", true,
                           "UPGRADE.BAT stopped 10 seconds after the caller "
                           "left",
                           25s}),
    [](const ::testing::TestParamInfo<EndlessUpgradeCase>& p) {
      return std::string(p.param.name);
    });

// posix_spawn refuses a name word over 128 KiB (E2BIG): the failure is in
// the log and LINTEL.ERR, not reported as success, and the number goes back
// out of the register so that the caller may verify again.
TEST_F(BoundedWaitTest, UpgradeThatCannotStartIsAFault) {
  if (QORVETTA_EMULATED) {
    GTEST_SKIP() << "under qemu-user, posix_spawn() reports no exec failure";
  }
  std::vector<std::string> lines = NodeFixture::DoorSysLines();
  lines[9] = "JOHN " + std::string(200 * 1024, 'Q');
  node_.WriteLines("DOOR.SYS", lines);
  const std::string before = node_.dir.Read("DOOR.SYS");
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  door.Type("5551234567");
  EXPECT_EQ(door.WaitExit(), 0);
  const std::string log = node_.dir.Read("QORLOG.1");
  EXPECT_NE(log.find("QORUSED.DAT...... Telephone Number Added\r\n"
                     "UPGRADE.BAT file could NOT be executed: Argument list "
                     "too long\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("QORUSED.DAT...... Telephone Number Removed"),
            std::string::npos);
  EXPECT_EQ(log.find("has been executed"), std::string::npos);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "");
  EXPECT_FALSE(node_.dir.Exists("UPGRADE.OUT"));
  ExpectErrorLogged(node_, 75, 120);
  EXPECT_EQ(node_.dir.Read("DOOR.SYS"), before);
}

}  // namespace
}  // namespace qorvetta
