// The seconds at which a waiting input field acts on its own: the status
// refresh at :00 and :30, the line resets after 50 and 110 silent seconds,
// the field's own limit, the inactivity end and the end of the caller's
// time, across midnight and from any point within a second. The field
// sleeps until the next of these, and each must fall on the second it
// always fell on, whatever the field does between them.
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
  Int local_mode = 0;
  int time_limit = 0;                // the field's own
  int minutes_left = 0;              // the caller's
  const char* key_at_20s = nullptr;  // typed by the caller 20.5 s in
  bool home_at_10s = false;          // the sysop shows the help line 10.25 s in
  std::vector<std::string> events{};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TimedEventsTest : public ConnectedSession,
                        public ::testing::WithParamInterface<Case> {
 protected:
  // "hh:mm:ss what" for each event, "hh:mm:ss end <result>" last; the
  // field's sleeps in `waits`.
  std::vector<std::string> Run(const Case& c) {
    Restart(c.start);
    AllowDoorEnd();
    clock().Advance(std::chrono::milliseconds(c.start_ms));
    s().caller.LocalMode = c.local_mode;
    s().caller.MinutesLeft = c.minutes_left;
    std::vector<std::string> events;
    auto note = [this, &events](const std::string& what) {
      events.push_back(ClockHhMmSs(clock().Now()) + " " + what);
    };
    line().on_open_or_close = note;
    // Only ShowStatusLine sets MinutesInDoor: a changed value after a pass
    // says the status line was refreshed in it.
    s().MinutesInDoor = kNotRefreshed;
    console().on_present = [this, note] {
      if (s().MinutesInDoor != kNotRefreshed) note("status");
      s().MinutesInDoor = kNotRefreshed;
    };
    if (c.key_at_20s) TypeAt(20.5, c.key_at_20s);
    if (c.home_at_10s) PressAt(10.25, keys::kHome);
    InputArguments args = NumberField();
    args.TimeLimitSeconds = c.time_limit;
    const int waits_before = clock().waits();
    try {
      InputLine(s(), args);
      note("end " + s().InputResult);
    } catch (const ProgramEnd&) {
      note("end door");
    }
    console().on_present = nullptr;
    line().on_open_or_close = nullptr;
    waits = clock().waits() - waits_before;
    return events;
  }

  int waits = 0;
};

TEST_P(TimedEventsTest, EachFallsOnItsSecond) {
  const Case& c = GetParam();
  const std::vector<std::string> events = Run(c);
  std::string all;
  for (const std::string& e : events) all += "\"" + e + "\",\n";
  EXPECT_EQ(events, c.events) << all;
  // It sleeps from one event to the next (a line reset's pause is the sleep
  // before its open), and once for each key: not once a second.
  EXPECT_LE(waits, static_cast<int>(events.size()) + 2) << waits;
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
             .local_mode = 1,
             .minutes_left = 3,
             .events = {"10:00:30 status", "10:01:00 status", "10:01:30 status",
                        "10:02:00 status", "10:02:01 end door"}},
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
  s().caller.LocalMode = 1;
  clock().Advance(std::chrono::milliseconds(250));  // 10:00:00.250
  console().service_due = std::chrono::milliseconds(5000);
  EXPECT_FALSE(WaitForInputOrSecond(s(), 30));
  EXPECT_EQ(clock().Monotonic(), std::chrono::milliseconds(6000));
  console().service_due = std::chrono::milliseconds(750);  // at 10:00:06.750
  EXPECT_FALSE(WaitForInputOrSecond(s(), 30));
  EXPECT_EQ(ClockHhMmSs(clock().Now()), "10:00:07");
  console().service_due.reset();
  EXPECT_FALSE(WaitForInputOrSecond(s(), 3));
  EXPECT_EQ(ClockHhMmSs(clock().Now()), "10:00:10");
}

}  // namespace
}  // namespace qorvetta
