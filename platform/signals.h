// Signals, set up in one place. A signal that the program acts on only
// raises a flag: the handler makes the flag's descriptor readable, so that a
// wait in poll() ends at once, and the program acts in its own flow, never in
// the handler. The line's hang-up and stop signals (serial/hangup_signals.h)
// and the attach client's window changes and hang-up are flags of this kind.
// The terminals' restoring handlers are platform/terminal_restore.h's.
#ifndef QORVETTA_PLATFORM_SIGNALS_H_
#define QORVETTA_PLATFORM_SIGNALS_H_

#include <atomic>
#include <initializer_list>

namespace qorvetta {

// A flag that signals raise. A handler may raise it at any moment, so it
// lives as long as the program does (a static object).
class SignalFlag {
 public:
  constexpr SignalFlag() = default;
  SignalFlag(const SignalFlag&) = delete;
  SignalFlag& operator=(const SignalFlag&) = delete;

  // Whether a signal has raised the flag since it was last lowered.
  bool raised() const { return raised_.load(); }

  // A descriptor that becomes readable when the flag rises and stays so
  // until it is lowered, for poll(); -1 before a signal is routed to the
  // flag. (A signal that races a Lower() may leave it readable once with the
  // flag lowered: the flag is what counts.)
  int fd() const { return pipe_[0]; }

  // Lowers the flag: true when it was raised. A signal that arrives meanwhile
  // is never lost: it is taken now, or it raises the flag again.
  bool Lower();

  // What a routed signal's handler does. Async-signal-safe.
  void Raise();

 private:
  friend void RouteSignal(int sig, std::initializer_list<SignalFlag*> flags);
  void Open();

  std::atomic<bool> raised_{false};
  int pipe_[2] = {-1, -1};  // written once each time the flag rises
};

// From now on, signal `sig` raises each of `flags` (at most two) and does
// nothing else. Calls the program was in are restarted: a wait in poll()
// returns at the signal all the same. Routing a signal again replaces its
// flags.
void RouteSignal(int sig, std::initializer_list<SignalFlag*> flags);

// Signal `sig` is ignored from now on.
void IgnoreSignal(int sig);

// Ignores SIGXFSZ: a write past the file-size limit (ulimit -f) then fails
// with EFBIG, which the door reports as a full disk, instead of killing the
// program before it can say so.
void IgnoreFileSizeLimitSignal();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_SIGNALS_H_
