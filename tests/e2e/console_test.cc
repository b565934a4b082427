// The sysop at the door's console, end to end: the console is a terminal of
// its own (xterm), the sysop's keys are what xterm sends, and the caller is
// on the line at the same time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/caller_terminal.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/write_watch.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

class ConsoleTest : public OnStandardNode<> {
 protected:
  std::unique_ptr<DoorProcess> StartAtPrompt() {
    DoorProcess::Options o = Options();
    o.console_on_pty = true;
    auto door = std::make_unique<DoorProcess>(o);
    RunToNumberPrompt(*door);
    return door;
  }

  // Types the number and answers the result screen.
  static void Verify(DoorProcess& door, const std::string& digits) {
    door.Type(digits);
    ASSERT_TRUE(door.WaitFor("You are verified!")) << Tail(door);
    Continue(door);
    EXPECT_TRUE(door.WaitFor("reloads"));
  }

  // The minutes left as written back, from a whole DOOR.SYS.
  int MinutesLeftWrittenBack() {
    const std::vector<std::string> lines =
        WholeDoorSysLines(node_.dir.Read("DOOR.SYS"));
    EXPECT_EQ(lines.size(), 52u);
    return lines.size() == 52 ? std::stoi(lines[18]) : -1;
  }
};

TEST_F(ConsoleTest, UpArrowGivesFiveMinutesAndHomeShowsTheHelpLine) {
  auto door = StartAtPrompt();
  door->SysopType(kUp);
  door->SysopType(kHome);
  // Keys are taken in order: once the help line shows, Up has been acted on.
  ASSERT_TRUE(door->WaitForConsole("F10=Chat"))
      << WithoutEscapes(door->console_output());
  Verify(*door, "5551234567");
  EXPECT_EQ(door->WaitExit(), 0);
  // 60 minutes given, 5 more from the sysop; one less when the clock passed
  // a minute boundary during the run.
  const int minutes = MinutesLeftWrittenBack();
  EXPECT_TRUE(minutes == 65 || minutes == 64) << minutes;
}

TEST_F(ConsoleTest, F8DropsTheCallerWithTheGoodbye) {
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  auto door = StartAtPrompt();
  door->Type("555");
  ASSERT_TRUE(door->WaitForText("555"));
  door->SysopType(kF8);
  EXPECT_TRUE(door->WaitFor("Thank you for using"));
  EXPECT_TRUE(door->WaitFor("reloads"));
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_TRUE(ProcessGroupGone(*door));
  EXPECT_EQ(watch.Count(), 1);
  const int minutes = MinutesLeftWrittenBack();
  EXPECT_TRUE(minutes == 60 || minutes == 59) << minutes;
  EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));
  ExpectLineSettingsRestored(*door);
}

TEST_F(ConsoleTest, ChatCarriesBothSidesAndEscGivesTheFieldBack) {
  auto door = StartAtPrompt();
  door->Type("555");
  ASSERT_TRUE(door->WaitForText("555"));
  door->SysopType(kF10);
  ASSERT_TRUE(door->WaitFor("Sysop CHAT active at"));

  door->Mark();
  door->Type("hello sysop\r");
  // The caller's words on the sysop's screen, echoed back to the caller.
  EXPECT_TRUE(door->WaitForConsole("hello sysop"))
      << WithoutEscapes(door->console_output());
  EXPECT_TRUE(door->WaitForText("hello sysop"));
  door->Mark();
  door->SysopType("hi caller\r");
  EXPECT_TRUE(door->WaitForText("hi caller")) << Tail(*door);

  door->Mark();
  door->SysopType("\x1b");  // Esc alone (no key follows it)
  ASSERT_TRUE(door->WaitFor("Sysop CHAT ended at")) << Tail(*door);
  Continue(*door);
  // The screen comes back with the field as it was.
  ASSERT_TRUE(door->WaitFor("Enter Your Telephone Number")) << Tail(*door);
  EXPECT_TRUE(door->WaitForText("555"));
  Verify(*door, "1234567");
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  // A chat of a minute or less gives back what it took.
  const int minutes = MinutesLeftWrittenBack();
  EXPECT_GE(minutes, 59);
  EXPECT_LE(minutes, 61);
}

TEST_F(ConsoleTest, HangUpInALongFileEndsTheDoorAtOnce) {
  std::string animation = "\x1b[2J\x1b[A";
  for (int i = 0; i < 4000; ++i) {
    animation += "Frame " + std::to_string(10000 + i) +
                 " of the introduction, moving the cursor about\x1b[A\r\n";
  }
  node_.dir.Write("QORVETTA.TXT", animation);
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  DoorProcess::Options o = Options();
  o.console_on_pty = true;
  DoorProcess door(o);
  Continue(door);
  ASSERT_TRUE(door.WaitFor("Frame 10050 "));
  door.HangUp();
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(ProcessGroupGone(door));
  EXPECT_EQ(watch.Count(), 1);
  EXPECT_EQ(WholeDoorSysLines(node_.dir.Read("DOOR.SYS")).size(), 52u);
  EXPECT_TRUE(door.WaitForConsole("Carrier lost ...", 5s));
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
}

// xterm's default size: the sysop still sees both status rows, and the
// prompts' row; when the caller hangs up, why the door ended stays on the
// terminal after the door has left it.
TEST_F(ConsoleTest, EightyByTwentyFourShowsBothStatusRowsAndTheLastWords) {
  DoorProcess::Options o = Options();
  o.console_on_pty = true;
  o.console_rows = 24;
  DoorProcess door(o);
  Continue(door);  // the banner
  ASSERT_TRUE(door.WaitFor("to Continue")) << Tail(door);
  // The sysop's terminal as it shows the introduction's prompt.
  auto sysop = std::make_unique<CallerTerminal>(TerminalKind::kXterm);
  for (int i = 0; i < 100; ++i) {
    sysop = std::make_unique<CallerTerminal>(TerminalKind::kXterm);
    sysop->Feed(door.console_output());
    if (sysop->Row(22).find("Continue") != std::string::npos &&
        sysop->Row(24).find("HOME=Help") != std::string::npos) {
      break;
    }
    door.WaitForConsole("\x01", std::chrono::milliseconds(50));
  }
  EXPECT_NE(sysop->Row(22).find("Press (ENTER) to Continue"), std::string::npos)
      << sysop->Row(22);
  EXPECT_NE(sysop->Row(23).find("JOHN Q PUBLIC"), std::string::npos)
      << sysop->Row(23);
  EXPECT_NE(sysop->Row(24).find("HOME=Help"), std::string::npos)
      << sysop->Row(24);

  door.HangUp();
  EXPECT_EQ(door.WaitExit(), 0);
  const std::string& out = door.console_output();
  const size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(out.find("Carrier lost ... Loading", left), std::string::npos)
      << WithoutEscapes(out.substr(left));
}

}  // namespace
}  // namespace qorvetta
