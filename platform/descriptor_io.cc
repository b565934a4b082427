/*
 * Turns read, recv, write and send into calls with three outcomes: a byte count, 0 when the
 * descriptor would block, -1 when it has failed or ended. ReadAvailable and WriteWhole loop over
 * ReadNow and WriteNow; WriteWhole also waits for room in poll(), after a write found none. No
 * state is kept between calls.
 */
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"

namespace qorvetta {

ssize_t ReadNow(int fd, char* buffer, size_t size, ReadSource source) {
  for (;;) {
    const ssize_t n = source == ReadSource::kSharedSocket
                          ? recv(fd, buffer, size, MSG_DONTWAIT)
                          : read(fd, buffer, size);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // A result of 0 bytes lands here as end of file, so `size` must not be 0.
    return -1;
  }
}

bool ReadAvailable(int fd, std::string& into, size_t limit) {
  char buffer[16384];
  size_t taken = 0;
  // Each success is followed by another read, so `fd` should be non-blocking. With a limit of
  // 20000, a full first read of 16384 bytes leaves at most 3616 for the next.
  while (taken < limit) {
    const ssize_t n =
        ReadNow(fd, buffer, std::min(sizeof buffer, limit - taken));
    if (n < 0) return false;
    if (n == 0) return true;
    into.append(buffer, static_cast<size_t>(n));
    taken += static_cast<size_t>(n);
  }
  return true;
}

ssize_t WriteNow(int fd, std::string_view bytes, WriteTarget target) {
  if (bytes.empty()) return 0;
  bool socket = target == WriteTarget::kAny;
  for (;;) {
    const ssize_t n = socket ? send(fd, bytes.data(), bytes.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL)
                             : write(fd, bytes.data(), bytes.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (socket && errno == ENOTSOCK) {
      // send() refuses what is not a socket; write() is given the same bytes.
      socket = false;
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

size_t WriteWhole(int fd, std::string_view bytes,
                  std::chrono::milliseconds stall_limit,
                  const std::function<bool()>& keep_going, WriteTarget target) {
  const auto going = [&] { return !keep_going || keep_going(); };
  size_t sent = 0;
  SteadyClock::time_point last_progress = SteadyClock::now();
  for (bool first = true; sent < bytes.size(); first = false) {
    if (!first && !going()) break;
    const ssize_t n = WriteNow(fd, bytes.substr(sent), target);
    if (n < 0) break;
    if (n > 0) {
      sent += static_cast<size_t>(n);
      last_progress = SteadyClock::now();
      continue;
    }
    // No room: wait in short slices, so that a hang-up, a signal or the
    // caller's own reason to stop ends the wait.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        SteadyClock::now() - last_progress);
    // Time counts from the last progress, not from the start. With a limit of 1200 ms and no room,
    // the slices are about 500, 500 and 200 ms, with a write tried after each.
    if (waited >= stall_limit) break;
    const auto slice =
        std::min(stall_limit - waited, std::chrono::milliseconds(500));
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(slice.count()));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  return sent;
}

bool PolledHangUp(int fd) {
  // Even with no events asked for, poll() reports errors, hang-ups and descriptors that are not
  // open.
  pollfd p{fd, 0, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

int SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

}  // namespace qorvetta
