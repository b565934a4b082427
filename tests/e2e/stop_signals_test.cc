// The BBS stops the door: SIGTERM (what a BBS sends at shutdown or when it
// gives up on a door, before SIGKILL), SIGINT and SIGQUIT end the call as a
// lost carrier does. The drop file is written back once and whole, the
// caller's terminal and the sysop's are put back as they were, and the door
// exits with status 0 at once, wherever it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/write_watch.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

enum class Moment { kNumberPrompt, kLongScreen, kChat };

struct StopCase {
  const char* name;
  int signal;
  Moment moment;
  bool console = true;  // else headless, as on most Linux BBSes
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopSignalTest
    : public OnStandardNode<::testing::TestWithParam<StopCase>> {};

TEST_P(StopSignalTest, EndsLikeALostCarrier) {
  const StopCase& c = GetParam();
  if (c.moment == Moment::kLongScreen) {
    node_.dir.Write("QORVETTA.TXT", LongAnimation());
  }
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  ASSERT_TRUE(watch.ok());
  // The caller on standard input and output, as most Linux BBSes start a
  // native door, and (mostly) a sysop's console on a terminal of its own.
  DoorProcess::Options o = Options();
  o.args.push_back("/FD");
  o.stdio_on_pty = true;
  o.console_on_pty = c.console;
  DoorProcess door(o);
  const termios console_before = FreshPtySettings();

  switch (c.moment) {
    case Moment::kNumberPrompt:
      RunToNumberPrompt(door);
      door.Type("555");
      ASSERT_TRUE(door.WaitForText("555")) << Tail(door);
      break;
    case Moment::kLongScreen:
      Continue(door);
      // The caller stops reading: the door is stuck in its send.
      ASSERT_TRUE(door.WaitFor("Line 100050 ")) << Tail(door);
      break;
    case Moment::kChat:
      RunToNumberPrompt(door);
      door.SysopType(kF10);
      ASSERT_TRUE(door.WaitFor("Sysop CHAT active at"));
      door.Type("hello");
      ASSERT_TRUE(door.WaitForText("hello"));
      break;
  }
  ASSERT_EQ(kill(door.pid(), c.signal), 0);
  // Promptly: a send that the caller does not take would otherwise hold the
  // door for a minute (the bound leaves room for slow, sanitized builds).
  EXPECT_EQ(door.WaitExit(std::chrono::seconds(5)), 0);
  EXPECT_TRUE(ProcessGroupGone(door));

  ExpectDoorSysWrittenBackOnce(node_, watch);
  EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));

  ExpectLineSettingsRestored(door);
  if (!c.console) return;
  const termios console_after = DeviceSettings(door.console_device());
  EXPECT_EQ(console_after.c_lflag, console_before.c_lflag);
  EXPECT_EQ(console_after.c_iflag, console_before.c_iflag);
  EXPECT_EQ(console_after.c_oflag, console_before.c_oflag);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignalTest,
    ::testing::Values(
        StopCase{"TermAtThePrompt", SIGTERM, Moment::kNumberPrompt},
        StopCase{"TermAtThePromptHeadless", SIGTERM, Moment::kNumberPrompt,
                 false},
        StopCase{"TermDuringAScreen", SIGTERM, Moment::kLongScreen},
        StopCase{"TermDuringChat", SIGTERM, Moment::kChat},
        StopCase{"IntAtThePrompt", SIGINT, Moment::kNumberPrompt},
        StopCase{"IntDuringAScreen", SIGINT, Moment::kLongScreen},
        StopCase{"QuitAtThePrompt", SIGQUIT, Moment::kNumberPrompt},
        StopCase{"QuitDuringChat", SIGQUIT, Moment::kChat}),
    [](const ::testing::TestParamInfo<StopCase>& p) {
      return std::string(p.param.name);
    });

}  // namespace
}  // namespace qorvetta
