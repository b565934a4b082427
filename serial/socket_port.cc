#include "serial/socket_port.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace qorvetta {

std::optional<std::string> SocketPort::Problem(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0)
    return "no descriptor of that number is open";
  if (!S_ISSOCK(st.st_mode)) return "not a socket";
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 ||
      type != SOCK_STREAM) {
    return "not a stream socket";
  }
  sockaddr_storage peer{};
  socklen_t peer_len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) {
    return std::strerror(errno);
  }
  return std::nullopt;
}

// Received without touching the descriptor's flags, which the BBS shares:
// every read is non-blocking by its own flag. End of file is the other
// side's close; ECONNRESET and the like its loss.
SocketPort::SocketPort(int fd)
    : DescriptorPort(fd, fd, ReadSource::kSharedSocket) {}

int SocketPort::ReceiveByte() { return input_.Next(in_fd_, ended_); }

// Drops what the kernel holds too.
void SocketPort::PurgeInput() { input_.DropWaiting(in_fd_, ended_); }

bool SocketPort::CarrierDetect() {
  if (Gone()) return false;
  // The close shows on reading, after the keys still waiting before it.
  input_.Fill(in_fd_, ended_);
  if (ended_) return false;
  pollfd p{in_fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  if (r > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) ended_ = true;
  // A hang-up with bytes still waiting counts once they are read.
  if (r > 0 && (p.revents & POLLHUP) != 0 && input_.empty() &&
      (p.revents & POLLIN) == 0) {
    ended_ = true;
  }
  return !ended_;
}

// EPIPE, ECONNRESET, a hang-up or a stall: the caller is gone.
size_t SocketPort::Send(std::string_view bytes) {
  return SendWhole(bytes, [this] { return !Gone(); });
}

}  // namespace qorvetta
