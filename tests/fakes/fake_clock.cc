/*
 * Keeps time as a wall-clock base plus a millisecond counter that only waits and advances move.
 * Scheduled actions run as the counter reaches them, and a wait then asks the registered sources
 * whether input has come. Now() is derived from base and counter, so setting the wall clock shifts
 * the base alone.
 */
#include "tests/fakes/fake_clock.h"

#include <algorithm>

namespace qorvetta {

namespace {
std::time_t ToTime(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // timegm and gmtime_r are inverses in UTC, so the machine's time zone and daylight saving cannot
  // shift a test's time.
  return timegm(&tm);
}
}  // namespace

FakeClock::FakeClock(LocalTime start) : base_(ToTime(start)) {}

LocalTime FakeClock::Now() const {
  std::time_t t = base_ + static_cast<std::time_t>(now_.count() / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
          tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

std::chrono::milliseconds FakeClock::UntilSecondAfter(const LocalTime& seen,
                                                      int32_t seconds) const {
  const int32_t passed = SecondsSince(SecondsOfDay(seen), SecondsOfDay(Now()));
  const int64_t whole_seconds_left = int64_t{seconds} - passed;
  if (whole_seconds_left <= 0) return std::chrono::milliseconds(0);
  // Lands on a whole second: from 10:00:00 with 5 seconds asked and the counter at 2300, 2 have
  // passed and 3 are left, giving 2000 + 1000 - 300 = 2700 ms.
  return std::chrono::milliseconds((whole_seconds_left - 1) * 1000 + 1000 -
                                   now_.count() % 1000);
}

void FakeClock::SetTime(LocalTime t) {
  base_ = ToTime(t) - static_cast<std::time_t>(now_.count() / 1000);
}

void FakeClock::After(std::chrono::milliseconds after,
                      std::function<void()> action) {
  actions_.emplace(now_ + after, std::move(action));
}

void FakeClock::AddSource(int fd, std::function<bool()> ready) {
  sources_[fd] = std::move(ready);
}

bool FakeClock::AnyReady(std::span<const int> fds) const {
  return std::any_of(fds.begin(), fds.end(), [this](int fd) {
    auto it = sources_.find(fd);
    return it != sources_.end() && it->second();
  });
}

void FakeClock::RunDue() {
  while (!actions_.empty() && actions_.begin()->first <= now_) {
    auto action = std::move(actions_.begin()->second);
    // Erased before it runs, because the action may schedule others and change what begin() is.
    actions_.erase(actions_.begin());
    action();
  }
}

void FakeClock::Advance(std::chrono::milliseconds by) {
  const auto end = now_ + by;
  while (!actions_.empty() && actions_.begin()->first <= end) {
    now_ = std::max(now_, actions_.begin()->first);
    RunDue();
  }
  now_ = end;
}

bool FakeClock::Wait(std::span<const int> fds,
                     std::chrono::milliseconds timeout) {
  ++waits_;
  if (AnyReady(fds)) return true;
  const auto end = now_ + std::max(timeout, std::chrono::milliseconds(0));
  // Wake at the first action that falls inside the wait, as input would.
  if (!actions_.empty() && actions_.begin()->first <= end) {
    // An early wake returns with time left, even when no descriptor is ready. The maximum keeps an
    // overdue action from turning the clock back.
    now_ = std::max(now_, actions_.begin()->first);
    RunDue();
    return AnyReady(fds);
  }
  now_ = end;
  return false;
}

}  // namespace qorvetta
