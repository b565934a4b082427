#include "serial/socket_port.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_io.h"
#include "serial/hangup_signals.h"

namespace qorvetta {

namespace {

// Peeks or reads without touching the descriptor's flags, which the BBS
// shares: every call is non-blocking by its own flag.
constexpr int kRecvFlags = MSG_DONTWAIT;

bool GoneError(int err) { return err != EAGAIN && err != EWOULDBLOCK; }

}  // namespace

bool SocketPort::Usable(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 ||
      type != SOCK_STREAM) {
    return false;
  }
  sockaddr_storage peer{};
  socklen_t peer_len = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) == 0;
}

SocketPort::SocketPort(int fd) : fd_(fd) {}

void SocketPort::Fill() {
  while (!ended_ && count_ < ring_.size()) {
    // The free space from the tail to the end of the array, or up to head.
    const size_t tail = (head_ + count_) % ring_.size();
    const size_t room = tail >= head_ && count_ < ring_.size()
                            ? ring_.size() - tail
                            : head_ - tail;
    ssize_t n = recv(fd_, ring_.data() + tail, room, kRecvFlags);
    if (n > 0) {
      count_ += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < room) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // 0 is the other side's close; ECONNRESET and the like its loss.
    if (n == 0 || GoneError(errno)) ended_ = true;
    return;
  }
}

int SocketPort::ReceiveByte() {
  if (count_ == 0) Fill();
  if (count_ == 0) return -1;
  const uint8_t b = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --count_;
  return b;
}

void SocketPort::PurgeInput() {
  head_ = count_ = 0;
  // Drops what the kernel holds too, bounded so that a flood cannot hold
  // the door here.
  for (int i = 0; i < 64 && !ended_; ++i) {
    Fill();
    if (count_ == 0) break;
    head_ = count_ = 0;
  }
}

bool SocketPort::CarrierDetect() {
  if (ended_ || HangupSeen()) return false;
  // The close shows on reading, after the keys still waiting before it.
  if (count_ == 0) Fill();
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  if (r > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) ended_ = true;
  // A hang-up with bytes still waiting counts once they are read.
  if (r > 0 && (p.revents & POLLHUP) != 0 && count_ == 0 &&
      (p.revents & POLLIN) == 0) {
    ended_ = true;
  }
  return !ended_;
}

size_t SocketPort::Send(std::string_view bytes) {
  if (ended_ || HangupSeen()) return 0;
  const size_t sent = WriteWhole(fd_, bytes, stall_limit_,
                                 [this] { return !ended_ && !HangupSeen(); });
  // EPIPE, ECONNRESET, a hang-up or a stall: the caller is gone.
  if (sent < bytes.size()) ended_ = true;
  return sent;
}

}  // namespace qorvetta
