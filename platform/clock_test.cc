#include "platform/clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

namespace qorvetta {
namespace {

TEST(ClockFormatTest, FormatsTimesAndDatesWithLeadingZeros) {
  const LocalTime t{2026, 1, 2, 3, 4, 5};
  EXPECT_EQ(ClockHhMm(t), "03:04");
  EXPECT_EQ(ClockHhMmSs(t), "03:04:05");
  EXPECT_EQ(DateMmDdYyyy(t), "01-02-2026");
  EXPECT_EQ(DateMmDdYy(t), "01-02-26");
  EXPECT_EQ(DateMmDdYyDigits(t), "010226");
  EXPECT_EQ(DateMmDdYy({2000, 12, 31, 0, 0, 0}), "12-31-00");
  EXPECT_EQ(DateMmDdYyyy({999, 12, 31, 0, 0, 0}), "12-31-0999");
  EXPECT_EQ(ClockHhMmSs({2026, 1, 2, 23, 59, 59}), "23:59:59");
}

TEST(ClockFormatTest, CountsSecondsAndMinutesOfTheDay) {
  EXPECT_EQ(SecondsOfDay({1980, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(SecondsOfDay({1980, 1, 1, 23, 59, 59}), 86399);
  EXPECT_EQ(MinuteOfDay({1980, 1, 1, 23, 59, 59}), 1439);
  EXPECT_EQ(MinuteOfDay({1980, 1, 1, 1, 2, 0}), 62);
}

// A span that passes midnight counts on into the next day.
TEST(ClockFormatTest, SpansOfTheDayPassMidnight) {
  EXPECT_EQ(SecondsSince(100, 160), 60);
  EXPECT_EQ(SecondsSince(160, 160), 0);
  EXPECT_EQ(SecondsSince(86390, 5), 15);
  EXPECT_EQ(MinutesSince(600, 645), 45);
  EXPECT_EQ(MinutesSince(1430, 10), 20);
  // Minutes counted on past 1440 (the status line's) stay as they are.
  EXPECT_EQ(MinutesSince(1380, 1450), 70);
}

// Seconds added or taken away by the calendar: the day, month and year roll
// over at midnight, a leap day included.
TEST(ClockFormatTest, MovesTheTimeBySeconds) {
  struct Case {
    LocalTime from;
    int32_t seconds;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {{2026, 12, 22, 10, 0, 0}, -30, "12-22-2026", "09:59:30"},
      {{2026, 12, 22, 10, 0, 0}, 0, "12-22-2026", "10:00:00"},
      {{2026, 12, 23, 0, 0, 5}, -35, "12-22-2026", "23:59:30"},
      {{2026, 12, 31, 23, 59, 40}, 50, "01-01-2027", "00:00:30"},
      {{2027, 1, 1, 0, 0, 0}, -1, "12-31-2026", "23:59:59"},
      {{2028, 2, 28, 23, 59, 30}, 30, "02-29-2028", "00:00:00"},
      {{2026, 3, 1, 0, 4, 0}, -300, "02-28-2026", "23:59:00"},
  };
  for (const Case& c : cases) {
    const LocalTime t = SecondsAfter(c.from, c.seconds);
    EXPECT_EQ(DateMmDdYyyy(t), c.date) << ClockHhMmSs(c.from) << c.seconds;
    EXPECT_EQ(ClockHhMmSs(t), c.time) << ClockHhMmSs(c.from) << c.seconds;
  }
}

TEST(DelayDurationTest, CountsEighteenTicksOfTheTimerASecond) {
  struct Case {
    int seconds;
    int64_t ms;
  } cases[] = {{-3, 0}, {0, 0}, {1, 989}, {2, 1978}, {300, 296703}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(DelayDuration(c.seconds).count(), c.ms);
  }
}

TEST(RealClockTest, TheSecondsAfterASecondSeenAreCountedFromIt) {
  const LocalTime seen = RealClock().Now();
  EXPECT_LE(RealClock().UntilSecondAfter(seen, 1).count(), 1001);
  const auto two = RealClock().UntilSecondAfter(seen, 2);
  EXPECT_GT(two.count(), 0);
  EXPECT_LE(two.count(), 2001);
  EXPECT_EQ(RealClock().UntilSecondAfter(seen, 0).count(), 0);
  const int none[] = {-1};
  EXPECT_FALSE(RealClock().Wait(none, std::chrono::milliseconds(0)));
}

// A resized console interrupts the wait with SIGWINCH; the wait must say so,
// or the door would sleep on to its next deadline with the old layout.
TEST(RealClockTest, ASignalEndsTheWaitAsInput) {
  struct sigaction quiet = {}, old = {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &quiet, &old), 0);
  itimerval in_50ms = {};
  in_50ms.it_value.tv_usec = 50000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &in_50ms, nullptr), 0);
  const int none[] = {-1};
  EXPECT_TRUE(RealClock().Wait(none, std::chrono::seconds(30)));
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
}

}  // namespace
}  // namespace qorvetta
