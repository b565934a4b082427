// The seconds at which a waiting input field acts on its own: the status
// refresh at :00 and :30, the line resets after 50 and 110 silent seconds,
// the field's own limit, the inactivity end and the end of the caller's
// time, across midnight and from any point within a second. The field
// sleeps until the next of these, and each must fall on the second it
// always fell on, whatever the field does between them. With a console that
// shows nothing the field sleeps through the status refreshes too, and
// everything else must come out as with one that shows them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/input_line.h"
#include "kit/waits.h"
#include "platform/fault.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

constexpr int kNotRefreshed = -12345;

struct Case {
  const char* name = "";
  LocalTime start{};
  int start_ms = 0;  // into the start second
  bool local_mode = false;
  int time_limit = 0;                // the field's own
  int minutes_left = 0;              // the caller's
  const char* key_at_20s = nullptr;  // typed by the caller 20.5 s in
  bool home_at_10s = false;          // the sysop shows the help line 10.25 s in
  std::vector<std::string> events{};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The state the status refresh keeps: the minutes the drop file gets back,
// the help line's flag and the sysop's screen model.
struct Kept {
  int minutes_in_door = 0;
  Int minutes_used = 0;
  Int minutes_left_now = 0;
  bool help_line_shown = false;
  ScreenImage screen;
  bool operator==(const Kept&) const = default;
};

// What a run did: its events ("hh:mm:ss what", "hh:mm:ss end <result>"
// last), the state kept at each but the status draws, and the field's
// sleeps.
struct Outcome {
  std::vector<std::string> events;
  std::vector<Kept> kept;
  int waits = 0;
};

class TimedEventsTest : public ConnectedSession,
                        public ::testing::WithParamInterface<Case> {
 protected:
  // A console that shows nothing gives no "status" events: nobody can see
  // them.
  Outcome Run(const Case& c, bool shows_nothing) {
    Restart(c.start);
    AllowDoorEnd();
    console().shows_nothing = shows_nothing;
    clock().Advance(std::chrono::milliseconds(c.start_ms));
    s().caller.LocalMode = c.local_mode;
    s().caller.MinutesLeft = c.minutes_left;
    Outcome o;
    // Only ShowStatusLine sets MinutesInDoor: a changed value after a pass
    // says the status line was refreshed in it (the value is kept aside).
    int minutes_in_door = s().timers.MinutesInDoor;
    auto keep = [this, &o, &minutes_in_door] {
      if (s().timers.MinutesInDoor != kNotRefreshed) {
        minutes_in_door = s().timers.MinutesInDoor;
      }
      o.kept.push_back({minutes_in_door, s().caller.MinutesUsed,
                        s().caller.MinutesLeftNow, s().screens.HelpLineShown,
                        ImageOf(s().screens.local)});
    };
    auto note = [this, &o](const std::string& what) {
      o.events.push_back(ClockHhMmSs(clock().Now()) + " " + what);
    };
    line().on_open_or_close = [note, keep](const std::string& what) {
      note(what);
      keep();
    };
    if (!shows_nothing) {
      s().timers.MinutesInDoor = kNotRefreshed;
      console().on_present = [this, note, &minutes_in_door] {
        if (s().timers.MinutesInDoor != kNotRefreshed) {
          note("status");
          minutes_in_door = s().timers.MinutesInDoor;
        }
        s().timers.MinutesInDoor = kNotRefreshed;
      };
    }
    if (c.key_at_20s) TypeAt(20.5, c.key_at_20s);
    if (c.home_at_10s) PressAt(10.25, keys::kHome);
    InputArguments args = NumberField();
    args.TimeLimitSeconds = c.time_limit;
    const int waits_before = clock().waits();
    try {
      InputLine(s(), args);
      note("end " + s().input.InputResult);
    } catch (const ProgramEnd&) {
      note("end door");
    }
    keep();
    console().on_present = nullptr;
    line().on_open_or_close = nullptr;
    o.waits = clock().waits() - waits_before;
    return o;
  }
};

TEST_P(TimedEventsTest, EachFallsOnItsSecond) {
  const Case& c = GetParam();
  const Outcome shown = Run(c, false);
  std::string all;
  for (const std::string& e : shown.events) all += "\"" + e + "\",\n";
  EXPECT_EQ(shown.events, c.events) << all;
  // It sleeps from one event to the next (a line reset's pause is the sleep
  // before its open), and once for each key: not once a second.
  EXPECT_LE(shown.waits, static_cast<int>(shown.events.size()) + 2)
      << shown.waits;

  const Outcome unseen = Run(c, true);
  std::vector<std::string> unseen_events;
  for (const std::string& e : c.events) {
    if (!e.ends_with(" status")) unseen_events.push_back(e);
  }
  EXPECT_EQ(unseen.events, unseen_events);
  ASSERT_EQ(unseen.kept.size(), shown.kept.size());
  for (size_t i = 0; i < shown.kept.size(); ++i) {
    const Kept& a = unseen.kept[i];
    const Kept& b = shown.kept[i];
    EXPECT_TRUE(a == b) << "at " << unseen.events[i] << ": in door "
                        << a.minutes_in_door << "/" << b.minutes_in_door
                        << ", used " << a.minutes_used << "/" << b.minutes_used
                        << ", left " << a.minutes_left_now << "/"
                        << b.minutes_left_now << "\n"
                        << a.screen.RowText(25) << "\n"
                        << b.screen.RowText(25);
  }
  // The refreshes nobody sees wake it no more (but for one that ends the
  // caller's time, in the second before the end).
  EXPECT_LT(unseen.waits, shown.waits);
  EXPECT_LE(unseen.waits, static_cast<int>(unseen.events.size()) + 2)
      << unseen.waits;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TimedEventsTest,
    ::testing::Values(
        Case{.name = "NumberPrompt",
             .start = {2026, 12, 22, 10, 0, 0},
             .time_limit = 299,
             .minutes_left = 60,
             .events = {"10:00:00 status", "10:00:30 status", "10:00:50 close",
                        "10:00:51 open",   "10:00:52 close",  "10:00:53 open",
                        "10:00:54 close",  "10:00:55 open",   "10:01:00 status",
                        "10:01:30 status", "10:01:50 close",  "10:01:51 open",
                        "10:01:52 close",  "10:01:53 open",   "10:01:54 close",
                        "10:01:55 open",   "10:02:00 status", "10:02:30 status",
                        "10:03:00 status", "10:03:30 status", "10:04:00 status",
                        "10:04:30 status", "10:05:00 end -1"}},
        Case{
            .name = "AcrossMidnightMidSecond",
            .start = {2026, 12, 22, 23, 58, 40},
            .start_ms = 400,
            .minutes_left = 600,
            .events = {"23:59:00 status",  "23:59:30 close",  "23:59:31 open",
                       "23:59:32 close",   "23:59:33 open",   "23:59:34 close",
                       "23:59:35 open",    "00:00:00 status", "00:00:30 close",
                       "00:00:31 open",    "00:00:32 close",  "00:00:33 open",
                       "00:00:34 close",   "00:00:35 open",   "00:01:00 status",
                       "00:01:30 status",  "00:02:00 status", "00:02:30 status",
                       "00:03:00 status",  "00:03:30 status", "00:03:43 close",
                       "00:03:43 end door"}},
        Case{.name = "AKeyAndTheHelpLine",
             .start = {2026, 12, 22, 10, 0, 7},
             .start_ms = 900,
             .time_limit = 100,
             .minutes_left = 60,
             .key_at_20s = "5",
             .home_at_10s = true,
             .events = {"10:00:30 status", "10:01:00 status", "10:01:18 close",
                        "10:01:19 open", "10:01:20 close", "10:01:21 open",
                        "10:01:22 close", "10:01:23 open", "10:01:30 status",
                        "10:01:48 end -1"}},
        Case{.name = "LocalTimeRunsOut",
             .start = {2026, 12, 22, 10, 0, 15},
             .start_ms = 250,
             .local_mode = true,
             .minutes_left = 3,
             .events = {"10:00:30 status", "10:01:00 status", "10:01:30 status",
                        "10:02:00 status", "10:02:01 end door"}},
        // The pause of a line reset runs into 10:01:00, whose refresh (after
        // the reopen) leaves the caller a minute: the time runs out next.
        Case{.name = "TimeRunsOutAfterAResetsPause",
             .start = {2026, 12, 22, 10, 0, 7},
             .start_ms = 600,
             .minutes_left = 2,
             .events = {"10:00:30 status", "10:00:57 close", "10:00:58 open",
                        "10:00:59 close", "10:01:00 open", "10:01:00 status",
                        "10:01:01 close", "10:01:01 end door"}},
        // A last activity at second 0 of the day counts as none: the next
        // pass takes its own second as the last activity.
        Case{
            .name = "StartingAtMidnight",
            .start = {2026, 12, 23, 0, 0, 0},
            .start_ms = 300,
            .minutes_left = 600,
            .events = {"00:00:00 status",  "00:00:30 status", "00:00:51 close",
                       "00:00:52 open",    "00:00:53 close",  "00:00:54 open",
                       "00:00:55 close",   "00:00:56 open",   "00:01:00 status",
                       "00:01:30 status",  "00:01:51 close",  "00:01:52 open",
                       "00:01:53 close",   "00:01:54 open",   "00:01:55 close",
                       "00:01:56 open",    "00:02:00 status", "00:02:30 status",
                       "00:03:00 status",  "00:03:30 status", "00:04:00 status",
                       "00:04:30 status",  "00:05:00 status", "00:05:04 close",
                       "00:05:04 end door"}}),
    [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// A console that must be served by a moment (a stalled attach client to
// drop) ends a longer wait in the first whole second after that moment.
TEST_F(ConnectedSession, AWaitEndsInTheSecondAfterTheConsoleIsDue) {
  s().caller.LocalMode = true;
  clock().Advance(std::chrono::milliseconds(250));  // 10:00:00.250
  console().service_due = std::chrono::milliseconds(5000);
  EXPECT_FALSE(WaitForInputOrSecond(s(), clock().Now(), 30));
  EXPECT_EQ(clock().Monotonic(), std::chrono::milliseconds(6000));
  console().service_due = std::chrono::milliseconds(750);  // at 10:00:06.750
  EXPECT_FALSE(WaitForInputOrSecond(s(), clock().Now(), 30));
  EXPECT_EQ(ClockHhMmSs(clock().Now()), "10:00:07");
  console().service_due.reset();
  EXPECT_FALSE(WaitForInputOrSecond(s(), clock().Now(), 3));
  EXPECT_EQ(ClockHhMmSs(clock().Now()), "10:00:10");
}

// Bringing the sysop's screen up to date may take long enough for the second
// to turn: the wait still ends on the second it was planned for, not a
// second later.
TEST_F(ConnectedSession,
       ASecondThatTurnsWhileTheScreenIsDrawnIsNotSleptThrough) {
  s().caller.LocalMode = true;
  console().on_present = [this] {
    clock().Advance(std::chrono::milliseconds(200));
  };
  clock().Advance(std::chrono::milliseconds(900));  // 10:00:00.900
  EXPECT_FALSE(WaitForInputOrSecond(s(), clock().Now(), 3));
  EXPECT_EQ(clock().Monotonic(), std::chrono::milliseconds(3000));
  clock().Advance(std::chrono::milliseconds(900));  // 10:00:03.900
  EXPECT_FALSE(WaitForInputOrSecond(s(), clock().Now(), 1));
  EXPECT_EQ(clock().Monotonic(), std::chrono::milliseconds(4100));
}

}  // namespace
}  // namespace qorvetta
