// Waiting for the line to take what the door sent. A BBS that relays the
// door's line to its caller may stop relaying the moment the door exits;
// output still queued then is lost, and the caller sees the goodbye cut off.
#ifndef QORVETTA_SERIAL_OUTPUT_DRAIN_H_
#define QORVETTA_SERIAL_OUTPUT_DRAIN_H_

#include <chrono>

namespace qorvetta {

// How long a pseudo-terminal is given at exit: its slave side keeps no count
// of what the master side has not read yet, so the door can only give the
// BBS a moment to read it.
inline constexpr std::chrono::milliseconds kPseudoTerminalGrace{300};

// Waits, at most `limit`, until everything written to `fd` has been taken:
// a terminal's output queue is empty (TIOCOUTQ), a socket's send queue is
// empty (SIOCOUTQ: for TCP, acknowledged by the caller's side), a pipe holds
// nothing unread. A pseudo-terminal's slave gets kPseudoTerminalGrace
// instead. Returns at once for anything else (a file, /dev/null), and as
// soon as the other side hangs up or a hang-up or stop signal arrives.
void DrainOutput(int fd, std::chrono::milliseconds limit);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_OUTPUT_DRAIN_H_
