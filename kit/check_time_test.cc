#include "kit/check_time.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/carrier_watch.h"
#include "platform/fault.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

class CheckTimeTest : public ConnectedSession {
 protected:
  // Runs CheckTime after `idle` seconds of silence; true when the door ended.
  bool CheckAfterSilence(int idle) {
    s().timers.LastActivity = SecondsNow();
    clock().AdvanceSeconds(idle);
    try {
      CheckTime(s(), s().timers.LastActivity);
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }
};

TEST_F(CheckTimeTest, InactivityEndsTheDoorAfterMoreThan300Seconds) {
  struct Case {
    const char* name;
    LocalTime start;
    int idle;
    bool ends;
  };
  const Case cases[] = {
      {"300 seconds", {2026, 12, 22, 10, 3, 0}, 300, false},
      {"301 seconds", {2026, 12, 22, 10, 3, 0}, 301, true},
      {"from 23:59:00 to 00:04:00", {2026, 12, 22, 23, 59, 0}, 300, false},
      {"from 23:59:00 to 00:04:01", {2026, 12, 22, 23, 59, 0}, 301, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.start);
    AllowDoorEnd();
    EXPECT_EQ(CheckAfterSilence(c.idle), c.ends);
    const std::string sent = line().TakeSent();
    EXPECT_EQ(sent.find("Keyboard timeout after 5.0 minutes . . .") !=
                  std::string::npos,
              c.ends);
    if (c.ends) {
      EXPECT_NE(sent.find(". . .\x1b[0m\a"), std::string::npos);  // the bell
      EXPECT_NE(sent.find("Thank you for using"), std::string::npos);
    }
  }
}

TEST_F(CheckTimeTest, SilentCallerTimesOutWhileThePromptWaits) {
  // A caller who types once and then nothing: the end comes 301 seconds
  // after the last key, not after the prompt began.
  AllowDoorEnd();
  s().caller.LocalMode = true;  // no line resets in the way
  PressAt(20, "1");             // the sysop's keys count too
  const int32_t start = SecondsNow();
  InputArguments args = NumberField();
  args.TimeLimitSeconds = 0;
  EXPECT_THROW(InputLine(s(), args), ProgramEnd);
  // The message came at 321 s, then Delay 3 (2.967 s).
  EXPECT_EQ(SecondsNow() - start, 323);
}

TEST_F(CheckTimeTest, TimeExpiresWhenTheStatusComputesOneMinute) {
  struct Case {
    int minutes_in_door;
    bool ends;
  };
  const Case cases[] = {{58, false}, {59, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes_in_door);
    Restart({2026, 12, 22, 10, 0, 0});
    AllowDoorEnd();
    clock().AdvanceSeconds(c.minutes_in_door * 60);
    ShowStatusLine(s());
    EXPECT_EQ(s().caller.MinutesLeftNow, 60 - c.minutes_in_door);
    bool ended = false;
    try {
      s().timers.LastActivity = SecondsNow();
      CheckTime(s(), s().timers.LastActivity);
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(line().TakeSent().find("Sorry, but your time has expired!") !=
                  std::string::npos,
              c.ends);
  }
}

// The time limit holds while a long text goes out, not only at prompts: the
// send stops where the time ran out, nothing more is sent until the next
// checkpoint ends the call with the time-expired message and the goodbye.
TEST_F(CheckTimeTest, TimeRunsOutDuringALongSend) {
  Restart({2026, 12, 22, 10, 0, 30});
  AllowDoorEnd();
  s().caller.MinutesLeft = 2;
  WatchTimeDuringSends(s());
  const std::string screen(64 * 1024, 'x');
  int pieces = 0;
  // The clock passes the minute while the text is on its way.
  line().on_send = [&] {
    if (++pieces == 3) clock().AdvanceSeconds(30);
  };
  s().line.com.ComSendString(screen);
  line().on_send = nullptr;
  EXPECT_TRUE(s().line.com.send_time_up());
  const std::string cut = line().TakeSent();
  EXPECT_GT(cut.size(), 0u);
  EXPECT_LT(cut.size(), screen.size());
  s().line.com.ComSendString("more of the screen");
  EXPECT_EQ(line().TakeSent(), "");
  EXPECT_THROW(CarrierCheckpoint(s()), ProgramEnd);
  const std::string end = line().TakeSent();
  EXPECT_NE(end.find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_NE(end.find("Thank you for using"), std::string::npos);
}

TEST_F(CheckTimeTest, LineIsResetInBothSilenceWindowsOfARemoteCall) {
  struct Case {
    int idle;
    bool local_mode;
    bool resets;
  };
  const Case cases[] = {{49, false, false},  {50, false, true},
                        {55, false, true},   {56, false, false},
                        {109, false, false}, {110, false, true},
                        {115, false, true},  {116, false, false},
                        {50, true, false},   {112, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.idle << " local " << c.local_mode);
    Restart({2026, 12, 22, 10, 0, 0});
    s().caller.LocalMode = c.local_mode;
    s().line.IrqNumber = 5;
    const int opens = line().opens;
    EXPECT_FALSE(CheckAfterSilence(c.idle));
    EXPECT_EQ(line().opens - opens, c.resets ? 1 : 0);
    EXPECT_EQ(line().open_ports, 1);
    EXPECT_TRUE(s().line.com.event.Armed);
    if (c.resets) {
      EXPECT_EQ(h->ports.last_port, 1);
      EXPECT_EQ(h->ports.last_irq, 5);
      EXPECT_FALSE(s().caller.LocalMode);
    }
  }
}

TEST_F(CheckTimeTest, SilentMinutesAtAPromptResetTheLineAndKeepTheCaller) {
  InputArguments args = NumberField();
  args.TimeLimitSeconds = 130;
  const int opens = line().opens;
  InputLine(s(), args);
  EXPECT_EQ(s().input.InputResult, "-1");
  // Each reset takes about 2 seconds, so a window of 6 sees several.
  EXPECT_GE(line().opens - opens, 4);
  EXPECT_LE(line().opens - opens, 8);
  EXPECT_TRUE(s().line.com.is_open());
  EXPECT_TRUE(s().line.com.event.Armed);
}

TEST_F(CheckTimeTest, CarrierGoneAtAResetEndsTheDoor) {
  AllowDoorEnd();
  clock().After(std::chrono::seconds(51), [this] { line().carrier = false; });
  EXPECT_TRUE(CheckAfterSilence(50));
  EXPECT_EQ(line().TakeSent().find("Thank you"), std::string::npos);
}

TEST_F(CheckTimeTest, FossilThatNoLongerAnswersIsReportedAndTheDoorGoesOn) {
  s().line.FossilMode = true;
  h->ports.fossil_status = 0;
  EXPECT_FALSE(CheckAfterSilence(52));
  EXPECT_EQ(s().line.FossilStatus, 0);
  EXPECT_NE(
      s().screens.local.RowText(10).find("Fossil driver not initialized!"),
      std::string::npos);
}

}  // namespace
}  // namespace qorvetta
