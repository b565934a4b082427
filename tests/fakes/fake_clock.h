// A clock that tests move by hand. Wait() sleeps no real time: it runs the
// actions scheduled before its end and advances the clock to the end of the
// wait (or to the first action), so a 299-second time-out takes no time.
#ifndef QORVETTA_TESTS_FAKES_FAKE_CLOCK_H_
#define QORVETTA_TESTS_FAKES_FAKE_CLOCK_H_

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "platform/clock.h"

namespace qorvetta {

class FakeClock : public Clock {
 public:
  // Starts at the given local time (treated as UTC internally).
  explicit FakeClock(LocalTime start = {2026, 12, 22, 10, 0, 0});

  LocalTime Now() const override;
  std::chrono::milliseconds UntilSecondAfter(const LocalTime& seen,
                                             int32_t seconds) const override;
  std::chrono::milliseconds Monotonic() const override { return now_; }
  bool Wait(std::span<const int> fds,
            std::chrono::milliseconds timeout) override;

  // Moves the clock on, running the actions that fall due.
  void Advance(std::chrono::milliseconds by);
  void AdvanceSeconds(int seconds) { Advance(std::chrono::seconds(seconds)); }
  // Sets the wall clock (the monotonic clock is not moved).
  void SetTime(LocalTime t);

  // Runs `action` once the clock has moved `after` from now.
  void After(std::chrono::milliseconds after, std::function<void()> action);
  // A fake descriptor and the test of whether it has input; Wait() returns at
  // once when a descriptor it is given is ready.
  void AddSource(int fd, std::function<bool()> ready);

  // Waits the door made, and the total time they advanced.
  int waits() const { return waits_; }

 private:
  bool AnyReady(std::span<const int> fds) const;
  void RunDue();

  std::time_t base_;                  // wall clock at monotonic 0
  std::chrono::milliseconds now_{0};  // monotonic
  std::multimap<std::chrono::milliseconds, std::function<void()>> actions_;
  std::map<int, std::function<bool()>> sources_;
  int waits_ = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_FAKE_CLOCK_H_
