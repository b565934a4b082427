/*
 * Moves bytes between two descriptors and the line's callers. Input passes through a 512-byte
 * buffer that is refilled only once empty; output goes out whole or ends the line. A failed read
 * raises the caller's `ended` flag and a short send sets the port's own; nothing here lowers
 * either.
 */
#include "serial/descriptor_port.h"

#include <sys/ioctl.h>

#include "serial/hangup_signals.h"
#include "serial/output_drain.h"

namespace qorvetta {

void ReadBuffer::Fill(int fd, bool& ended) {
  if (begin_ != end_ || ended) return;
  begin_ = end_ = 0;
  // With VMIN 1 (or a pipe or socket), end of file is never "nothing yet":
  // that is EAGAIN on a non-blocking descriptor.
  const ssize_t n = ReadNow(fd, reinterpret_cast<char*>(bytes_.data()),
                            bytes_.size(), source_);
  if (n > 0) end_ = static_cast<size_t>(n);
  if (n < 0) ended = true;
}

int ReadBuffer::Next(int fd, bool& ended) {
  Fill(fd, ended);
  if (begin_ == end_) return -1;
  // Bytes are unsigned, so 0xFF comes back as 255 and cannot be mistaken for -1.
  return bytes_[begin_++];
}

void ReadBuffer::DropWaiting(int fd, bool& ended) {
  Clear();
  // Next takes one byte of a refill and Clear drops the rest, so each pass costs one read.
  for (int i = 0; i < 256 && Next(fd, ended) >= 0; ++i) Clear();
}

void DescriptorPort::Drain(std::chrono::milliseconds limit) {
  DrainOutput(out_fd_, limit);
}

size_t DescriptorPort::Untaken() { return UntakenOutput(out_fd_); }

size_t DescriptorPort::Waiting() {
  int count = 0;
  if (ioctl(in_fd_, FIONREAD, &count) != 0 || count < 0) count = 0;
  return input_.size() + static_cast<size_t>(count);
}

bool DescriptorPort::Gone() const { return ended_ || HangupSeen(); }

size_t DescriptorPort::SendWhole(std::string_view bytes,
                                 const std::function<bool()>& keep_going,
                                 WriteTarget target) {
  if (Gone()) return 0;
  const size_t sent =
      WriteWhole(out_fd_, bytes, stall_limit_, keep_going, target);
  // Any short count ends the line, so no later string can follow a gap.
  if (sent < bytes.size()) ended_ = true;
  return sent;
}

void MakeLineRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP |
                                      INLCR | IGNCR | ICRNL | IXANY | IUCLC);
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &=
      ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN | XCASE);
  t.c_cflag |= CREAD;
  // With VMIN 0, a read finding nothing would return 0, just like end of file.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace qorvetta
