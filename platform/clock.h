// The clock: local time of day for the door's minute and second arithmetic,
// a monotonic clock for Delay, and the one place the door waits.
#ifndef QORVETTA_PLATFORM_CLOCK_H_
#define QORVETTA_PLATFORM_CLOCK_H_

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace qorvetta {

struct LocalTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..59
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Local wall-clock time.
  virtual LocalTime Now() const = 0;

  // Time left until the wall clock starts the `seconds`-th whole second after
  // the second of `seen` (1: the one after it), nothing when it has: a wait
  // planned in one second wakes in the second it was planned for, on the
  // second a spinning loop would notice, however long the planning took.
  virtual std::chrono::milliseconds UntilSecondAfter(const LocalTime& seen,
                                                     int32_t seconds) const = 0;

  // Monotonic time since an arbitrary origin; never jumps.
  virtual std::chrono::milliseconds Monotonic() const = 0;

  // Waits until one of `fds` is readable (or has hung up) or `timeout` has
  // passed, whichever comes first. Negative fds are ignored. Returns true when
  // an fd is ready or a signal ended the wait early (so that the caller looks
  // at its inputs: a resized console tells its size through them). A fake
  // clock advances its own time instead of sleeping.
  virtual bool Wait(std::span<const int> fds,
                    std::chrono::milliseconds timeout) = 0;
};

// The clock of the C library (clock_gettime, localtime_r, poll).
Clock& RealClock();

// The system's monotonic clock itself, for the waits below the door's Clock
// that measure real time (a write that makes no progress, a program waited
// for, the line drained at exit): a test's fake Clock does not move it.
using SteadyClock = std::chrono::steady_clock;

// Seconds since midnight: hours × 3600 + minutes × 60 + seconds.
int32_t SecondsOfDay(const LocalTime& t);
// Hours × 60 + minutes.
int MinuteOfDay(const LocalTime& t);
// The seconds from `earlier` to `later`, both seconds of the day: a `later`
// below `earlier` is on the next day, the clock having passed midnight.
int32_t SecondsSince(int32_t earlier, int32_t later);
// The same for minutes of the day.
int MinutesSince(int earlier, int later);
// The wall-clock time `seconds` after `t` (before it when negative), by the
// calendar: across midnight the date moves on or back.
LocalTime SecondsAfter(const LocalTime& t, int32_t seconds);
std::string ClockHhMm(const LocalTime& t);         // "hh:mm"
std::string ClockHhMmSs(const LocalTime& t);       // "hh:mm:ss"
std::string DateMmDdYyyy(const LocalTime& t);      // "mm-dd-yyyy"
std::string DateMmDdYy(const LocalTime& t);        // "mm-dd-yy"
std::string DateMmDdYyDigits(const LocalTime& t);  // "mmddyy"

// Delay's length: 18 × seconds ticks of the PC timer at 18.2 a second.
std::chrono::milliseconds DelayDuration(int seconds);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_CLOCK_H_
