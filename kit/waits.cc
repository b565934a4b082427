#include "kit/waits.h"

#include <algorithm>
#include <array>

#include "kit/carrier_watch.h"

namespace qorvetta {

void PresentLocalScreen(Session& s) { s.console().Present(s.screens.local); }

void Delay(Session& s, int seconds) {
  if (seconds <= 0) return;
  PresentLocalScreen(s);
  const std::array<int, 1> fds = {s.line.com.StopFd()};
  const auto end = s.clock().Monotonic() + DelayDuration(seconds);
  // A door told to stop ends now, not after the pause.
  for (auto now = s.clock().Monotonic();
       now < end && !s.line.com.StopRequested(); now = s.clock().Monotonic()) {
    s.clock().Wait(fds, end - now);
  }
}

void DelayOrLocalKey(Session& s, int seconds) {
  if (seconds <= 0) return;
  PresentLocalScreen(s);
  const auto end = s.clock().Monotonic() + DelayDuration(seconds);
  for (auto now = s.clock().Monotonic();
       now < end && !s.line.com.StopRequested(); now = s.clock().Monotonic()) {
    if (!s.console().ReadKey().empty()) return;
    // Asked afresh each time: a terminal that has hung up stays ready for
    // poll(), and the console gives its descriptor up once it has seen that.
    const std::array<int, 2> fds = {s.console().WaitFd(), s.line.com.StopFd()};
    s.clock().Wait(fds, end - now);
  }
}

bool WaitForInputOrSecond(Session& s, const LocalTime& planned,
                          int32_t seconds) {
  PresentLocalScreen(s);
  // Bringing the screen up to date may have taken a key in already, or a
  // hang-up signal may have come meanwhile: its descriptor is no longer
  // waited on once it has (HangupFd), so the wait would sleep through it.
  if (s.console().KeyWaiting() || s.line.com.HangupSignalled()) return true;
  // In local mode the line is not read, so bytes on it must not wake the
  // loop (it would spin on them).
  const int line_fd = !s.caller.LocalMode ? s.line.com.WaitFd() : -1;
  const std::array<int, 4> fds = {line_fd, s.console().WaitFd(),
                                  s.line.com.StopFd(), s.line.com.HangupFd()};
  const std::chrono::milliseconds next = s.clock().UntilSecondAfter(planned, 1);
  std::chrono::milliseconds timeout =
      s.clock().UntilSecondAfter(planned, std::max(seconds, 1));
  // The console's own deadline is met in the first whole second after it,
  // as a pass in every second met it.
  if (const auto due = s.console().UntilServiceDue()) {
    const int64_t late = std::max<int64_t>(0, (*due - next).count() + 1);
    timeout = std::min(
        timeout, next + std::chrono::milliseconds((late + 999) / 1000 * 1000));
  }
  return s.clock().Wait(fds, timeout);
}

void PauseWatchingCarrier(Session& s, std::chrono::milliseconds pause) {
  const std::array<int, 2> fds = {s.line.com.StopFd(), s.line.com.HangupFd()};
  s.clock().Wait(fds, pause);
  EndIfCallOver(s);
}

bool DrainLine(Session& s, std::chrono::milliseconds timeout,
               const std::function<bool()>& done) {
  // Bytes taken at a time before the clock is looked at again.
  constexpr int kMaxBytesPerRead = 4096;
  const std::array<int, 1> fds = {s.line.com.WaitFd()};
  const auto end = s.clock().Monotonic() + timeout;
  for (auto now = s.clock().Monotonic(); now < end;
       now = s.clock().Monotonic()) {
    for (int i = 0; i < kMaxBytesPerRead; ++i) {
      s.line.com.ComReceiveByte();
      if (done()) return true;
      if (!s.line.com.took_byte()) break;
    }
    // A caller gone makes the line readable at once.
    if (s.line.com.ComNoCarrier() != 0) return false;
    s.clock().Wait(fds, end - now);
  }
  return false;
}

}  // namespace qorvetta
