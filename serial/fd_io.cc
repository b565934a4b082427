/*
 * Reads a descriptor through a small buffer, and checks or sets its state without waiting. The
 * buffer expects a non-blocking descriptor, which SetNonBlocking provides, so that a refill with
 * nothing waiting leaves it empty and a later call tries again.
 */
#include "serial/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_io.h"

namespace qorvetta {

void ReadBuffer::Fill(int fd, bool& ended) {
  if (begin_ != end_ || ended) return;
  begin_ = end_ = 0;
  // With VMIN 1 (or a pipe or socket), end of file is never "nothing yet":
  // that is EAGAIN on a non-blocking descriptor.
  const ssize_t n =
      ReadNow(fd, reinterpret_cast<char*>(bytes_.data()), bytes_.size());
  if (n > 0) end_ = static_cast<size_t>(n);
  if (n < 0) ended = true;
}

int ReadBuffer::Next(int fd, bool& ended) {
  Fill(fd, ended);
  if (begin_ == end_) return -1;
  return bytes_[begin_++];
}

size_t ReceivedWaiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

bool PolledHangUp(int fd) {
  // No events are asked for: poll reports errors and hang-ups regardless, and waiting input does
  // not count.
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
  // The flags from before the change, so a caller can restore them; duplicated descriptors share
  // this mode.
  return flags;
}

void MakeLineRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                      INLCR | IGNCR | ICRNL | IXANY | IUCLC);
  // With IXANY cleared above, paused output resumes on XON, not on any byte.
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &=
      ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN | XCASE);
  t.c_cflag |= CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace qorvetta
