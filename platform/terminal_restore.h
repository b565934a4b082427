// Putting terminals back on the way out. Whoever changes a terminal's
// settings (the console renderer, the line's back-ends) registers a function
// that restores it; RestoreTerminalsNow() runs them all. The handlers for
// SIGTERM, SIGINT and SIGQUIT run it and then end the program by the signal
// as before. SIGHUP is not handled here: it belongs to the serial layer,
// whose handler may call RestoreTerminalsNow() itself.
#ifndef QORVETTA_PLATFORM_TERMINAL_RESTORE_H_
#define QORVETTA_PLATFORM_TERMINAL_RESTORE_H_

namespace qorvetta {

using TerminalRestoreFn = void (*)(void* arg);

// Registers `restore(arg)`; returns a slot to unregister with, or -1 when the
// registry is full. `restore` must be async-signal-safe (tcsetattr, write).
int RegisterTerminalRestore(TerminalRestoreFn restore, void* arg);
// Removes a registration; -1 is ignored.
void UnregisterTerminalRestore(int slot);

// Runs every registered restore function. Async-signal-safe.
void RestoreTerminalsNow();

// Installs, once per process, the restoring handlers for SIGTERM, SIGINT and
// SIGQUIT where the signal still has its default disposition (a signal that
// is ignored or already handled is left alone), and runs RestoreTerminalsNow
// at exit().
void InstallTerminalRestoreHandlers();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_TERMINAL_RESTORE_H_
