// The kit's waits. While the door waits, the sysop's terminal is brought up
// to date and the process sleeps in poll() until a key, a byte or the end of
// the wait.
#ifndef QORVETTA_KIT_WAITS_H_
#define QORVETTA_KIT_WAITS_H_

#include <chrono>
#include <cstdint>
#include <functional>

#include "kit/session.h"

namespace qorvetta {

// Shows the local screen model on the console.
void PresentLocalScreen(Session& s);

// Delay: waits 18 × seconds ticks of 18.2 a second; 0 returns at once.
void Delay(Session& s, int seconds);

// The same wait, ended early by a key on the local keyboard (the key is
// consumed).
void DelayOrLocalKey(Session& s, int seconds);

// Sleeps until a byte may be waiting on the line (or it hung up), a key on
// the console, a signal that ends the call, or the start of the
// `seconds`-th whole second after the second of `planned` (1: the next one),
// whichever comes first: a second that turns while the screen is brought up
// to date does not put the wake a second late. True when something other
// than the clock woke it.
bool WaitForInputOrSecond(Session& s, const LocalTime& planned,
                          int32_t seconds);

// A short pause while the door waits on another process (a lock on a shared
// file): a caller who hangs up meanwhile, or a signal that stops the door,
// ends it as a lost carrier does, so the wait never outlives the call.
void PauseWatchingCarrier(Session& s, std::chrono::milliseconds pause);

// Takes what the caller sends, byte by byte, for at most `timeout`, until
// `done` says so; nothing taken is typed anywhere. True when `done` ended
// it; a lost carrier ends it at once.
bool DrainLine(Session& s, std::chrono::milliseconds timeout,
               const std::function<bool()>& done);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_WAITS_H_
