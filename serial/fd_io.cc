#include "serial/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "serial/hangup_signals.h"

namespace qorvetta {

void ReadBuffer::Fill(int fd, bool& ended) {
  if (begin_ != end_ || ended) return;
  begin_ = end_ = 0;
  for (;;) {
    ssize_t n = read(fd, bytes_.data(), bytes_.size());
    if (n > 0) {
      end_ = static_cast<size_t>(n);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    // With VMIN 1 (or a pipe or socket), 0 is end of file, never "nothing
    // yet": that is EAGAIN on a non-blocking descriptor.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
    return;
  }
}

int ReadBuffer::Next(int fd, bool& ended) {
  Fill(fd, ended);
  if (begin_ == end_) return -1;
  return bytes_[begin_++];
}

size_t WriteWhole(int fd, std::string_view bytes,
                  std::chrono::milliseconds stall_limit,
                  const std::function<bool()>& connected) {
  using Clock = std::chrono::steady_clock;
  size_t sent = 0;
  Clock::time_point last_progress = Clock::now();
  while (sent < bytes.size() && !HangupSeen()) {
    ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      last_progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    // No room: wait for the line in short slices, so that a lost carrier
    // or a hang-up signal ends the wait.
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::now() - last_progress);
    if (waited >= stall_limit) break;
    auto slice = std::min(stall_limit - waited, std::chrono::milliseconds(500));
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(slice.count()));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
    if (!connected()) break;
  }
  return sent;
}

bool PolledHangUp(int fd) {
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

void MakeLineRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                      INLCR | IGNCR | ICRNL | IXANY | IUCLC);
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &=
      ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN | XCASE);
  t.c_cflag |= CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace qorvetta
