// SIGHUP and SIGPIPE as the carrier-loss event. A hang-up of the caller's
// terminal or a write to a closed pipe or socket must end the call in order,
// never kill the door: the handlers only set a flag, and every back-end of
// the line reports the carrier gone (and sends nothing) once it is set.
#ifndef QORVETTA_SERIAL_HANGUP_SIGNALS_H_
#define QORVETTA_SERIAL_HANGUP_SIGNALS_H_

namespace qorvetta {

// Installs the handlers for SIGHUP and SIGPIPE. Called once by main; calling
// it again is harmless.
void InstallHangupSignals();

// True once SIGHUP or SIGPIPE has arrived.
bool HangupSeen();

// Forgets a hang-up seen (tests).
void ClearHangupSeen();

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_HANGUP_SIGNALS_H_
