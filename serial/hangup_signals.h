// The signals that end the call. SIGHUP and SIGPIPE (a hang-up of the
// caller's terminal, a write to a closed pipe or socket) are carrier loss;
// SIGTERM, SIGINT and SIGQUIT (what a BBS sends to stop a door, before it
// kills it) end the call the same way. None of them may kill the door: the
// handlers only set a flag, every back-end of the line reports the carrier
// gone (and sends nothing) once it is set, and the door ends in order,
// writing the drop file back and putting the terminals back.
#ifndef QORVETTA_SERIAL_HANGUP_SIGNALS_H_
#define QORVETTA_SERIAL_HANGUP_SIGNALS_H_

namespace qorvetta {

// Installs the handlers for all five signals. Called once by main; calling
// it again is harmless.
void InstallHangupSignals();

// True once any of the five has arrived.
bool HangupSeen();

// True once SIGTERM, SIGINT or SIGQUIT has arrived: the door was told to
// stop, which also ends what a lost carrier leaves running (a local run, the
// sysop's shell).
bool StopSignalSeen();

// A descriptor that becomes readable, and stays so, once a stop signal has
// arrived, for poll(): a wait that began just after the flag was looked at
// still ends at once. -1 before InstallHangupSignals.
int StopSignalFd();

// The same for any of the five, so that a wait on the line that began just
// before the signal still ends at once. -1 before InstallHangupSignals.
int HangupSignalFd();

// Forgets the signals seen (tests).
void ClearHangupSeen();

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_HANGUP_SIGNALS_H_
