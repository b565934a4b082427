// A door with no line (LOCAL on the command line, or a drop file that says
// the call is local), whose caller is the sysop at the door's own terminal:
// when that terminal goes away (its emulator closed, the ssh session cut),
// the door ends as at a lost carrier, at once, instead of waiting out the
// inactivity limit. The drop file is written back once when one was read,
// the door exits with status 0 and leaves nothing running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/write_watch.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

enum class Gone {
  kClosed,             // the terminal's master closed: EIO, POLLHUP
  kControllingClosed,  // the same on the door's controlling terminal: SIGHUP
  kHangupSignal,       // SIGHUP alone, the terminal still there
};

struct LocalCase {
  const char* name;
  bool command_line_local;  // else DOOR.SYS line 1 "COM0:": a local call
  Gone gone;
};

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class LocalTerminalTest
    : public OnStandardNode<::testing::TestWithParam<LocalCase>> {};

TEST_P(LocalTerminalTest, EndsLikeALostCarrier) {
  const LocalCase& c = GetParam();
  if (!c.command_line_local) {
    std::vector<std::string> lines = NodeFixture::DoorSysLines();
    lines[0] = "COM0:";
    node_.WriteLines("DOOR.SYS", lines);
  }
  const std::string door_sys = node_.dir.Read("DOOR.SYS");
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  ASSERT_TRUE(watch.ok());
  // The sysop's console is the door's standard input and output.
  DoorProcess::Options o = Options();
  if (c.command_line_local) o.args.push_back("LOCAL");
  o.line_on_pty = false;
  o.stdio_on_pty = true;
  o.controlling_terminal = c.gone == Gone::kControllingClosed;
  o.env["LINTEL_CONSOLE"] = "";
  DoorProcess door(o);
  // The console draws only what changed: the second prompt stands where
  // the first stood, so the screen it is on is waited for.
  ASSERT_TRUE(door.WaitFor("to Continue")) << Tail(door);
  door.Type("\r");  // the banner
  ASSERT_TRUE(door.WaitFor("Phone verification")) << Tail(door);
  door.Type("\r");  // QORVETTA.TXT
  ASSERT_TRUE(door.WaitFor("ONLY!")) << Tail(door);

  if (c.gone == Gone::kHangupSignal) {
    ASSERT_EQ(kill(door.pid(), SIGHUP), 0);
  } else {
    door.HangUp();
  }
  // At once, not after the five minutes the door waits for a silent caller
  // (the bound leaves room for slow, sanitized builds).
  EXPECT_EQ(door.WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(ProcessGroupGone(door));
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
  EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));
  const std::vector<std::string> log = node_.ReadLines("QORLOG.1");
  ASSERT_EQ(log.size(), 2u);
  if (c.command_line_local) {
    // A local run reads no drop file and writes none.
    EXPECT_EQ(log[1], "Caller: SysOp");
    EXPECT_EQ(watch.Count(), 0);
    EXPECT_EQ(node_.dir.Read("DOOR.SYS"), door_sys);
  } else {
    EXPECT_EQ(log[1], "Caller: JOHN Q PUBLIC");
    EXPECT_EQ(watch.Count(), 1);
    const std::vector<std::string> back =
        WholeDoorSysLines(node_.dir.Read("DOOR.SYS"));
    ASSERT_EQ(back.size(), 52u);
    EXPECT_EQ(back[0], "COM0:");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LocalTerminalTest,
    ::testing::Values(LocalCase{"LocalTerminalClosed", true, Gone::kClosed},
                      LocalCase{"LocalControllingTerminalClosed", true,
                                Gone::kControllingClosed},
                      LocalCase{"LocalHangupSignal", true, Gone::kHangupSignal},
                      LocalCase{"LocalCallTerminalClosed", false,
                                Gone::kClosed},
                      LocalCase{"LocalCallControllingTerminalClosed", false,
                                Gone::kControllingClosed}),
    [](const ::testing::TestParamInfo<LocalCase>& p) {
      return std::string(p.param.name);
    });

}  // namespace
}  // namespace qorvetta
