#include "platform/clock.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace qorvetta {

namespace {

class CLibraryClock : public Clock {
 public:
  LocalTime Now() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec};
  }

  std::chrono::milliseconds UntilSecondAfter(const LocalTime& seen,
                                             int32_t seconds) const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    const int32_t passed = SecondsSince(
        SecondsOfDay(seen), tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    const int64_t whole_seconds_left = int64_t{seconds} - passed;
    if (whole_seconds_left <= 0) return std::chrono::milliseconds(0);
    // One millisecond past the boundary, so the wake-up sees the new second.
    return std::chrono::milliseconds((whole_seconds_left - 1) * 1000 + 1000 -
                                     ts.tv_nsec / 1000000 + 1);
  }

  std::chrono::milliseconds Monotonic() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::milliseconds(static_cast<int64_t>(ts.tv_sec) * 1000 +
                                     ts.tv_nsec / 1000000);
  }

  bool Wait(std::span<const int> fds,
            std::chrono::milliseconds timeout) override {
    using std::chrono::milliseconds;
    std::vector<pollfd> pfds;
    for (int fd : fds) {
      if (fd >= 0) pfds.push_back({fd, POLLIN, 0});
    }
    timeout = std::max(timeout, milliseconds(0));
    // The kernel lets a poll end up to a thousandth of its timeout late (a
    // fifth of a hundredth for a niced process), at most 100 ms: 50 ms after
    // a wait of 50 seconds, enough to miss the second a timed check acts in.
    // A wait of a second or more is timed by a timer descriptor instead,
    // which ends within microseconds of its time, so the wait still wakes
    // the door once. No wait ends before its end: a pass woken early would
    // do the work of the second before.
    if (timeout >= kTimedByTimer && ArmTimer(timeout)) {
      pfds.push_back({timer_fd_, POLLIN, 0});
      const int n = poll(pfds.data(), pfds.size(), -1);
      // A signal cut the wait short: SIGWINCH from a resized console, say,
      // whose new size the console learns only when its keys are read.
      if (n < 0) return errno == EINTR;
      return n > 1 || pfds.back().revents == 0;
    }
    // Without a timer descriptor a long wait stops short of its end by the
    // poll's lateness and waits the rest again.
    const milliseconds end = Monotonic() + timeout;
    for (milliseconds left = timeout;; left = end - Monotonic()) {
      left = std::max(left, milliseconds(0));
      const milliseconds slack = std::min(left / 100, milliseconds(100));
      const int n = poll(pfds.data(), pfds.size(), PollTimeout(left - slack));
      if (n != 0) return n > 0 || errno == EINTR;
      if (Monotonic() >= end) return false;
    }
  }

 private:
  // poll takes an int: clamped so that a long timeout cannot wrap negative
  // (which would wait for ever).
  static int PollTimeout(std::chrono::milliseconds timeout) {
    return static_cast<int>(
        std::min<int64_t>(timeout.count(), std::numeric_limits<int>::max()));
  }

  static constexpr std::chrono::milliseconds kTimedByTimer{1000};

  // Sets the timer descriptor (made at the first long wait) to expire once,
  // `timeout` from now; false when the system gives none.
  bool ArmTimer(std::chrono::milliseconds timeout) {
    if (timer_fd_ == kNotMade) {
      timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    }
    if (timer_fd_ < 0) return false;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    when.it_value.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1000000;
    return timerfd_settime(timer_fd_, 0, &when, nullptr) == 0;
  }

  static constexpr int kNotMade = -2;
  int timer_fd_ = kNotMade;  // -1 when the system gives none
};

// `v` in at least `width` digits, zeros first (a clock's fields are never
// negative; one would be given as it is). Built by hand, not printed: the
// door formats the time on every status refresh.
std::string Padded(int v, size_t width) {
  std::string digits = std::to_string(v);
  if (v >= 0 && digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

std::string TwoDigits(int v) { return Padded(v % 100, 2); }

}  // namespace

// Built on the first call and shared by all callers, who do not own it.
Clock& RealClock() {
  static CLibraryClock clock;
  return clock;
}

int32_t SecondsOfDay(const LocalTime& t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int MinuteOfDay(const LocalTime& t) { return t.hour * 60 + t.minute; }

// Takes seconds of the day, so a negative difference means midnight was passed: 86390 to 5 gives
// -86385 + 86400 = 15. Whole days in between cannot be seen, and equal values give 0.
int32_t SecondsSince(int32_t earlier, int32_t later) {
  constexpr int32_t kSecondsPerDay = 24 * 3600;
  const int32_t seconds = later - earlier;
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

int MinutesSince(int earlier, int later) {
  constexpr int kMinutesPerDay = 24 * 60;
  const int minutes = later - earlier;
  return minutes < 0 ? minutes + kMinutesPerDay : minutes;
}

// Does plain calendar arithmetic with no time zone, so daylight saving shifts play no part.
// 2026-12-31 23:59:50 plus 15 gives 2027-01-01 00:00:05.
LocalTime SecondsAfter(const LocalTime& t, int32_t seconds) {
  using namespace std::chrono;
  const sys_days date = year(t.year) / t.month / t.day;
  const sys_seconds at = date + hours(t.hour) + minutes(t.minute) +
                         std::chrono::seconds(int64_t{t.second} + seconds);
  // floor rounds towards the earlier day, so the time of day stays non-negative even for dates
  // before 1970.
  const sys_days day = floor<days>(at);
  const year_month_day ymd(day);
  const hh_mm_ss<std::chrono::seconds> time(at - day);
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

std::string ClockHhMm(const LocalTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

std::string ClockHhMmSs(const LocalTime& t) {
  return ClockHhMm(t) + ":" + TwoDigits(t.second);
}

std::string DateMmDdYyyy(const LocalTime& t) {
  return Padded(t.month, 2) + "-" + Padded(t.day, 2) + "-" + Padded(t.year, 4);
}

// TwoDigits keeps the year's last two digits: 2026 becomes 26.
std::string DateMmDdYy(const LocalTime& t) {
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year);
}

std::string DateMmDdYyDigits(const LocalTime& t) {
  return TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.year);
}

std::chrono::milliseconds DelayDuration(int seconds) {
  if (seconds <= 0) return std::chrono::milliseconds(0);
  // 18 ticks a second at 18.2 ticks a second: 18 / 18.2 s per second asked.
  return std::chrono::milliseconds(static_cast<int64_t>(seconds) * 18 * 10000 /
                                   182);
}

}  // namespace qorvetta
