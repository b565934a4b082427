// Moving bytes through a descriptor (the line, the console's socket, a
// pseudo-terminal, the sysop's terminal), written once for every part of the
// door that does it: interrupted calls are retried, a socket is never
// written in a way that raises SIGPIPE, and the waiting form waits in poll()
// in short slices, so that whatever ends the wait is seen at once.
#ifndef QORVETTA_PLATFORM_DESCRIPTOR_IO_H_
#define QORVETTA_PLATFORM_DESCRIPTOR_IO_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qorvetta {

// What a descriptor read from may be: anything that does not block a read
// (non-blocking, or found readable by poll()), read with read(); or a socket
// whose flags are another process's to set, received with MSG_DONTWAIT so
// that no read waits, whatever the flags say.
enum class ReadSource { kAny, kSharedSocket };

// One read of what `fd` holds now into `buffer` (at most `size` bytes).
// The bytes read (> 0); 0 when nothing is waiting; -1 at end of file or on
// an error: the other side has gone.
ssize_t ReadNow(int fd, char* buffer, size_t size,
                ReadSource source = ReadSource::kAny);

// Reads what `fd` holds now onto the end of `into`, at most `limit` bytes,
// so that a flood cannot hold the reader. False when the other side has gone.
bool ReadAvailable(int fd, std::string& into, size_t limit);

// What a descriptor written to may be: anything (a socket is then written
// with MSG_DONTWAIT and MSG_NOSIGNAL, and anything else found so at the first
// try), or a terminal, written with write() alone: one system call a try.
enum class WriteTarget { kAny, kTerminal };

// Writes what `fd` takes now, without waiting. The bytes written (0 when
// there is no room), or -1 on an error: the other side has gone.
ssize_t WriteNow(int fd, std::string_view bytes,
                 WriteTarget target = WriteTarget::kAny);

// Writes all of `bytes`, waiting for room as needed. Stops at an error, when
// poll() reports `fd` hung up, when `keep_going()` turns false (looked at
// after every wait and before every write but the first), or after
// `stall_limit` without progress. Returns how many bytes were written.
size_t WriteWhole(int fd, std::string_view bytes,
                  std::chrono::milliseconds stall_limit,
                  const std::function<bool()>& keep_going = {},
                  WriteTarget target = WriteTarget::kAny);

// True when poll() reports `fd` hung up, in error or not open.
bool PolledHangUp(int fd);

// Sets O_NONBLOCK on `fd`; returns the flags it had, or -1.
int SetNonBlocking(int fd);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_DESCRIPTOR_IO_H_
