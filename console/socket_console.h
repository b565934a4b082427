// The sysop's console served on a Unix-domain socket, for doors that run
// without a terminal of their own (LINTEL_CONSOLE=listen:PATH). With nobody
// attached the door runs headless; `qorvetta --attach PATH` shows the screen
// and sends the sysop's keys, so every sysop key works as on a local console.
//
// - The socket is created with mode 0600 and only connections from the
//   door's own user are served (checked with SO_PEERCRED); others get a
//   goodbye saying why.
// - One terminal is attached at a time: a new attach replaces the one before
//   (its client is told so), so a terminal that was lost or left stopped
//   never locks the sysop out.
// - A socket file left by a door that died is replaced; one that a running
//   door still serves is left alone, and the new door runs headless.
// - The door never waits for a client: sends are non-blocking, and while a
//   client is behind, screen updates are merged into the next one instead of
//   piling up. A client that takes nothing for kStallLimit is dropped.
// - F5: Suspend() gives the shell a pseudo-terminal of its own, of the
//   attached terminal's size and type. While the door waits for the shell, a
//   thread runs the same serving pass on the same descriptors, relaying the
//   shell's bytes: a new attach is greeted and takes over then too. A sysop
//   who detaches, is replaced or is lost during the shell ends the shell (it
//   gets a hang-up), and the door goes on with the caller. The client is
//   pinged meanwhile; one that answers nothing for kStallLimit (a stopped
//   terminal over a quiet shell) is dropped, so the caller never waits on it.
#ifndef QORVETTA_CONSOLE_SOCKET_CONSOLE_H_
#define QORVETTA_CONSOLE_SOCKET_CONSOLE_H_

#include <chrono>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "terminal/console.h"

namespace qorvetta {

inline constexpr std::chrono::seconds kStallLimit{30};
// How often a client is pinged while the shell runs.
inline constexpr std::chrono::seconds kPingInterval{5};

// A console listening at `path`, timing its clients on `clock`'s monotonic
// time (read from the shell relay's thread too: a test's clock must allow
// that). Returns nullptr when it cannot listen there (a running door serves
// the path, a file that is not a socket is in the way, the directory is
// missing, or the path is too long for a socket).
std::unique_ptr<Console> SocketConsole(const std::string& path,
                                       const Clock& clock = RealClock());

// What is at a console socket path now, without changing anything.
enum class ConsoleSocketState {
  kFree,       // nothing there: a door can listen
  kStale,      // a socket nobody serves: a door replaces it
  kLive,       // a running door serves it
  kNotSocket,  // another kind of file
  kBadPath,    // the directory is missing or the path is too long
};
ConsoleSocketState ProbeConsoleSocket(const std::string& path);

// Connects to the console socket at `path`; the descriptor (blocking,
// close-on-exec), or -1 with errno set.
int ConnectConsoleSocket(const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_CONSOLE_SOCKET_CONSOLE_H_
