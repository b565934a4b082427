// qorvetta --attach PATH: the sysop's terminal on a door that serves its
// console on a socket (LINTEL_CONSOLE=listen:PATH). Draws the door's 80 × 25
// screen with the local console's renderer, sends the sysop's keys, relays
// the sysop's shell, and detaches on Ctrl-] leaving the door running. PATH
// may be a directory of node sockets: the sysop picks one from a list.
#ifndef QORVETTA_ATTACH_ATTACH_CLIENT_H_
#define QORVETTA_ATTACH_ATTACH_CLIENT_H_

#include <string>
#include <vector>

namespace qorvetta {

// The byte that detaches (Ctrl-]); it never reaches the door.
inline constexpr unsigned char kDetachKey = 0x1d;

// A door's console socket found in a directory.
struct NodeSocket {
  std::string path;
  std::string name;         // the socket's file name
  std::string description;  // the door's status line, trimmed (UTF-8)
  bool attached = false;    // another terminal is attached
  bool other_user = false;  // a door of another user: not ours to attach
};

// The sockets in `directory` that a running door serves, by name.
std::vector<NodeSocket> ListNodeSockets(const std::string& directory);

// Runs `qorvetta --attach` with the words after "--attach". Returns the exit
// status: 0 after a detach or the door's end, 1 when it cannot attach, 2 for
// a wrong command line. Cold: the compiler puts it, and what only it calls,
// apart from the door's own code, which then takes fewer resident pages.
[[gnu::cold]] int RunAttachClient(const std::vector<std::string>& args);

}  // namespace qorvetta

#endif  // QORVETTA_ATTACH_ATTACH_CLIENT_H_
