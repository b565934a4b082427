// The door on a clock of the test's own: libfaketime, preloaded into the door,
// moves its wall clock and its monotonic clock together (steady_clock and
// the door's Clock alike).
#ifndef QORVETTA_TESTS_E2E_MOVED_CLOCK_H_
#define QORVETTA_TESTS_E2E_MOVED_CLOCK_H_

#include <chrono>
#include <map>
#include <string>

#include "tests/e2e/door_process.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {

// Why the door cannot run on a clock of the test's own here, or "" when it
// can: libfaketime is not installed, or the tests run under an emulator
// (a cross build's, under qemu-user), whose slowness such a clock, moved
// on with the real one, would count as the door's.
std::string WhyNoMovedClock();

// The environment that preloads it, with `settings` (FAKETIME=...) added.
std::map<std::string, std::string> FakeTimeEnvironment(
    std::map<std::string, std::string> settings);

// A clock that runs as the real one until the test moves it forward. Each
// reading of the door's clock reads the offset afresh, so that a jump takes
// effect at the door's next look at the clock: a wait that looks in slices
// (the send stall, the wait for a program) sees it within one slice.
class MovedClock {
 public:
  MovedClock();

  // Puts the door of `o` on this clock.
  void Use(DoorProcess::Options& o) const;
  // Moves the door's clocks forward.
  void Advance(std::chrono::duration<double> by);

  // The door's clocks now.
  std::chrono::system_clock::time_point Now() const {
    return std::chrono::system_clock::now() + Offset();
  }
  std::chrono::steady_clock::time_point Steady() const {
    return std::chrono::steady_clock::now() + Offset();
  }

 private:
  std::chrono::nanoseconds Offset() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(offset_);
  }

  TempDir dir_;
  std::chrono::duration<double> offset_{0};
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_E2E_MOVED_CLOCK_H_
