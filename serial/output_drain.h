// Waiting for the line to take what the door sent. A BBS that relays the
// door's line to its caller may stop relaying the moment the door exits;
// output still queued then is lost, and the caller sees the goodbye cut off.
#ifndef QORVETTA_SERIAL_OUTPUT_DRAIN_H_
#define QORVETTA_SERIAL_OUTPUT_DRAIN_H_

#include <chrono>
#include <cstddef>

namespace qorvetta {

// How long a pseudo-terminal is given at exit: its slave side keeps no count
// of what the master side has not read yet, so the door can only give the
// BBS a moment to read it.
inline constexpr std::chrono::milliseconds kPseudoTerminalGrace{300};

// How many of the bytes written to `fd` have not been taken yet: a
// terminal's output queue and its transmitter (TIOCOUTQ, and the line status
// register where the device has one), a socket's send queue (SIOCOUTQ: for
// TCP, not yet acknowledged by the other side; for a Unix socket, not yet
// read), what a pipe holds unread. 0 where nothing can wait or it cannot be
// told: a pseudo-terminal's slave hands every byte written to its master at
// once, a file or /dev/null takes it on the spot.
size_t UntakenOutput(int fd);

// Waits, at most `limit`, until everything written to `fd` has been taken:
// a terminal's output queue is empty (TIOCOUTQ), a socket's send queue is
// empty (SIOCOUTQ: for TCP, acknowledged by the caller's side), a pipe holds
// nothing unread. A pseudo-terminal's slave gets kPseudoTerminalGrace
// instead. Returns at once for anything else (a file, /dev/null), and as
// soon as the other side hangs up or a hang-up or stop signal arrives.
void DrainOutput(int fd, std::chrono::milliseconds limit);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_OUTPUT_DRAIN_H_
