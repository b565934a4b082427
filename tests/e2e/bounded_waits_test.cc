// Nothing the door waits for can hold a node past the caller's time: a
// caller who stops the output, a screen that takes longer than the time
// left, an upgrade script that never ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

class BoundedWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { node_.WriteStandardNode(); }

  DoorProcess::Options Options() {
    DoorProcess::Options o;
    o.node_dir = node_.dir.path();
    o.args = {node_.dir / "door.cfg"};
    return o;
  }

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

  NodeFixture node_;
};

// The caller stops the output with XOFF and never sends XON. The first send
// that stalls for the limit (60 seconds) ends the line, as a hang-up does:
// the goodbye and the carrier-loss path do not wait for it once more each.
TEST_F(BoundedWaitTest, OneStallEndsATtyLine) {
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  door.Type("\x13");  // XOFF
  door.Type("\r");    // an empty entry: the door says goodbye
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(door.WaitExit(100s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100s);
  EXPECT_TRUE(ProcessGroupGone(door));
  EXPECT_GE(MinutesWrittenBack(), 59);
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

// Two minutes left and a 3 MB screen that a slow line needs minutes for:
// the time limit ends the call while the screen is on its way.
TEST_F(BoundedWaitTest, TimeLimitHoldsDuringALongScreen) {
  GiveMinutes(2);
  std::string screen = "\x1b[2J\x1b[A";  // moves the cursor: sent whole
  while (screen.size() < 3 * 1024 * 1024) {
    screen += "A line of a very long animation that goes on and on ....\r\n";
  }
  node_.dir.Write("QORVETTA.TXT", screen);
  DoorProcess door(Options());
  Continue(door);  // the banner
  ASSERT_TRUE(door.WaitFor("A line of a very long")) << Tail(door);
  // 20 KB a second: the screen alone would take two and a half minutes.
  EXPECT_EQ(door.RelayUntilExit(1024, 50ms, 100s), 0);
  EXPECT_LT(door.line_output().size(), screen.size());
  EXPECT_TRUE(door.WaitFor("Sorry, but your time has expired!", 5s))
      << Tail(door);
  EXPECT_LE(MinutesWrittenBack(), 1);
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

}  // namespace
}  // namespace qorvetta
