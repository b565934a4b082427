// Signals, set up in one place. A signal that the program acts on only
// raises a flag: the handler makes the flag's descriptor readable, so that a
// wait in poll() ends at once, and the program acts in its own flow, never in
// the handler. The line's hang-up and stop signals (serial/hangup_signals.h)
// and the attach client's window changes and hang-up are flags of this kind.
// The terminals' restoring handlers are platform/terminal_restore.h's.
#ifndef QORVETTA_PLATFORM_SIGNALS_H_
#define QORVETTA_PLATFORM_SIGNALS_H_

namespace qorvetta {

// Ignores SIGXFSZ: a write past the file-size limit (ulimit -f) then fails
// with EFBIG, which the door reports as a full disk, instead of killing the
// program before it can say so.
void IgnoreFileSizeLimitSignal();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_SIGNALS_H_
