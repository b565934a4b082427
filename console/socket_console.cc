#include "console/socket_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "terminal/console_protocol.h"

namespace qorvetta {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Output a client may owe before it is dropped. Screen updates are merged
// while a client is behind, so only a flood of shell output comes near it.
constexpr size_t kMaxPendingOutput = 256 * 1024;
// Connections that have not asked to attach yet (a listing, an attach on its
// way); the oldest goes when more arrive.
constexpr size_t kMaxUnattached = 4;
constexpr size_t kMaxQueuedKeys = 256;
// Bytes taken from one peer in one pass, so that a flood cannot hold the door.
constexpr size_t kMaxReadPerPass = 256 * 1024;
// How long the door's end waits to hand its goodbye to the client.
constexpr int kGoodbyeWaitMs = 500;

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

struct Peer {
  int fd = -1;
  MessageReader reader;
  std::string out;
  SteadyClock::time_point behind_since{};
  bool watching_writable = false;
};

class SocketConsoleImpl : public Console {
 public:
  explicit SocketConsoleImpl(std::string path) : path_(std::move(path)) {}

  ~SocketConsoleImpl() override {
    if (suspended_) Resume();
    if (client_) {
      Queue(*client_,
            EncodeMessage(MessageType::kGoodbye, "The door has ended."));
      FlushWithin(*client_, kGoodbyeWaitMs);
      close(client_->fd);
    }
    for (auto& peer : unattached_) close(peer->fd);
    if (epoll_fd_ >= 0) close(epoll_fd_);
    if (listen_fd_ >= 0) {
      close(listen_fd_);
      // Only our own socket: another door may have taken the path since.
      struct stat st {};
      if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ &&
          st.st_ino == ino_) {
        unlink(path_.c_str());
      }
    }
  }

  bool Listen() {
    sockaddr_un addr{};
    if (!FillAddress(path_, addr)) return false;
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    for (int attempt = 0;; ++attempt) {
      // Nobody else may connect, not even for a moment after bind.
      const mode_t old_mask = umask(0177);
      const int bound = bind(
          listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
      const int err = errno;
      umask(old_mask);
      if (bound == 0) break;
      if (err != EADDRINUSE || attempt > 0 ||
          ProbeConsoleSocket(path_) != ConsoleSocketState::kStale) {
        return false;
      }
      unlink(path_.c_str());  // a dead door's socket
    }
    struct stat st {};
    if (chmod(path_.c_str(), 0600) != 0 || lstat(path_.c_str(), &st) != 0 ||
        listen(listen_fd_, 8) != 0) {
      unlink(path_.c_str());
      return false;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) {
      unlink(path_.c_str());
      return false;
    }
    Watch(listen_fd_, EPOLLIN);
    return true;
  }

  void Present(const ScreenImage& image) override {
    if (suspended_) return;
    latest_ = image;
    Service();
  }

  std::string ReadKey() override {
    if (suspended_) return "";
    Service();
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void DiscardKeys() override {
    if (!suspended_) Service();
    keys_.clear();
  }

  int WaitFd() const override { return suspended_ ? -1 : epoll_fd_; }

  int Suspend() override {
    if (suspended_) return pty_slave_;
    Service();
    if (!client_ || !OpenPty()) return -1;
    winsize size{};
    size.ws_row = rows_;
    size.ws_col = columns_;
    ioctl(pty_master_, TIOCSWINSZ, &size);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      ClosePty();
      return -1;
    }
    Queue(*client_, EncodeMessage(MessageType::kShellStart, ""));
    suspended_ = true;
    stop_relay_.store(false);
    relay_ = std::thread([this] { Relay(); });
    return pty_slave_;
  }

  void Resume() override {
    if (!suspended_) return;
    stop_relay_.store(true);
    const char wake = 1;
    (void)!write(wake_[1], &wake, 1);
    relay_.join();
    close(wake_[0]);
    close(wake_[1]);
    // What the shell wrote last, before it ended.
    if (pty_master_ >= 0 && client_) ForwardShellOutput(true);
    ClosePty();
    suspended_ = false;
    if (client_) {
      Queue(*client_, EncodeMessage(MessageType::kShellEnd, ""));
      need_full_ = true;
    }
    Service();
  }

 private:
  // Everything a pass of the door does for its connections: new ones, their
  // messages, the screen update and the sends.
  void Service() {
    AcceptNew();
    for (size_t i = 0; i < unattached_.size();) {
      Peer& peer = *unattached_[i];
      std::optional<std::pair<uint16_t, uint16_t>> attach;
      bool alive = ReadFrom(peer);
      while (alive) {
        std::optional<Message> m = peer.reader.Next();
        if (!m) break;
        if (m->type == MessageType::kAttach) {
          attach =
              DecodeSize(m->payload)
                  .value_or(std::make_pair(uint16_t{LocalScreen::kRows},
                                           uint16_t{LocalScreen::kColumns}));
          break;
        }
      }
      if (peer.reader.failed()) alive = false;
      if (alive) Flush(peer, false);
      if (attach && alive) {
        std::unique_ptr<Peer> taken = std::move(unattached_[i]);
        unattached_.erase(unattached_.begin() + static_cast<long>(i));
        Attach(std::move(taken), *attach);
        continue;
      }
      if (!alive) {
        Close(unattached_[i]);
        unattached_.erase(unattached_.begin() + static_cast<long>(i));
        continue;
      }
      ++i;
    }
    if (client_) ServeClient();
    if (client_) SendUpdate();
    if (client_) Flush(*client_, true);
  }

  void AcceptNew() {
    for (;;) {
      const int fd =
          accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN: no more; anything else: try on the next pass
      }
      ucred cred{};
      socklen_t length = sizeof cred;
      if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
          cred.uid != geteuid()) {
        const std::string goodbye = EncodeMessage(
            MessageType::kGoodbye,
            "Refused: this door's console belongs to another user.");
        (void)!send(fd, goodbye.data(), goodbye.size(),
                    MSG_DONTWAIT | MSG_NOSIGNAL);
        close(fd);
        continue;
      }
      if (unattached_.size() >= kMaxUnattached) {
        Close(unattached_.front());
        unattached_.erase(unattached_.begin());
      }
      auto peer = std::make_unique<Peer>();
      peer->fd = fd;
      Hello hello;
      hello.attached = client_ != nullptr;
      for (int i = (LocalScreen::kRows - 2) * LocalScreen::kColumns;
           i < LocalScreen::kRows * LocalScreen::kColumns; ++i) {
        hello.status_rows.push_back(static_cast<char>(latest_.cells[i].ch));
      }
      peer->out = EncodeHello(hello);
      peer->behind_since = SteadyClock::now();
      Watch(fd, EPOLLIN);
      unattached_.push_back(std::move(peer));
    }
  }

  void Attach(std::unique_ptr<Peer> peer, std::pair<uint16_t, uint16_t> size) {
    if (client_) {
      Queue(*client_, EncodeMessage(MessageType::kGoodbye,
                                    "Another terminal has attached."));
      Flush(*client_, false);
      Close(client_);
    }
    client_ = std::move(peer);
    rows_ = std::max<uint16_t>(size.first, 1);
    columns_ = std::max<uint16_t>(size.second, 1);
    need_full_ = true;
  }

  void ServeClient() {
    if (!ReadFrom(*client_)) {
      DropClient();
      return;
    }
    while (std::optional<Message> m = client_->reader.Next()) {
      if (m->type == MessageType::kKey && !m->payload.empty() &&
          m->payload.size() <= 2 && keys_.size() < kMaxQueuedKeys) {
        keys_.push_back(std::move(m->payload));
      } else if (m->type == MessageType::kWindowSize) {
        if (auto size = DecodeSize(m->payload)) {
          rows_ = std::max<uint16_t>(size->first, 1);
          columns_ = std::max<uint16_t>(size->second, 1);
        }
      }
    }
    if (client_->reader.failed()) DropClient();
  }

  // The client's view catches up with the latest screen, unless it still
  // owes output: then the change waits and merges with the next ones.
  void SendUpdate() {
    if (!client_->out.empty() && !need_full_) return;
    if (need_full_) {
      Queue(*client_, EncodeScreen(latest_));
      need_full_ = false;
    } else {
      std::string changes = EncodeChanges(shown_, latest_);
      if (changes.empty()) return;
      Queue(*client_, changes);
    }
    shown_ = latest_;
  }

  // Reads what `peer` has sent. False when it has gone.
  bool ReadFrom(Peer& peer) {
    char buffer[16384];
    size_t taken = 0;
    while (taken < kMaxReadPerPass) {
      const ssize_t n = recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        peer.reader.Append(std::string_view(buffer, static_cast<size_t>(n)));
        taken += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;
    }
    return true;
  }

  void Queue(Peer& peer, std::string_view bytes) {
    if (peer.out.empty()) peer.behind_since = SteadyClock::now();
    peer.out.append(bytes);
  }

  // Sends what it can without waiting. For the client, one that owes too
  // much or has taken nothing for kStallLimit is dropped.
  void Flush(Peer& peer, bool is_client) {
    while (!peer.out.empty()) {
      const ssize_t n = send(peer.fd, peer.out.data(), peer.out.size(),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        peer.out.erase(0, static_cast<size_t>(n));
        peer.behind_since = SteadyClock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (is_client) {
        DropClient();
      } else {
        peer.out.clear();
      }
      return;
    }
    if (is_client && (peer.out.size() > kMaxPendingOutput ||
                      (!peer.out.empty() &&
                       SteadyClock::now() - peer.behind_since > kStallLimit))) {
      DropClient();
      return;
    }
    // Wake the door when the peer can take more.
    const bool want_writable = !peer.out.empty();
    if (want_writable != peer.watching_writable) {
      Rewatch(peer.fd, EPOLLIN | (want_writable ? EPOLLOUT : 0u));
      peer.watching_writable = want_writable;
    }
  }

  // Waits up to `ms` for `peer` to take its output (the door's last words).
  void FlushWithin(Peer& peer, int ms) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!peer.out.empty()) {
      const ssize_t n = send(peer.fd, peer.out.data(), peer.out.size(),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        peer.out.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - SteadyClock::now());
      if (left.count() <= 0) return;
      pollfd p{peer.fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
  }

  void DropClient() {
    if (!client_) return;
    Close(client_);
    keys_.clear();
  }

  void Close(std::unique_ptr<Peer>& peer) {
    if (!peer) return;
    if (peer->fd >= 0) {
      epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, peer->fd, nullptr);
      close(peer->fd);
    }
    peer.reset();
  }

  void Watch(int fd, uint32_t events) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &e);
  }

  void Rewatch(int fd, uint32_t events) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &e);
  }

  // The shell's pseudo-terminal.
  bool OpenPty() {
    pty_master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty_master_ < 0) return false;
    char name[128];
    if (grantpt(pty_master_) != 0 || unlockpt(pty_master_) != 0 ||
        ptsname_r(pty_master_, name, sizeof name) != 0) {
      ClosePty();
      return false;
    }
    pty_slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty_slave_ < 0) {
      ClosePty();
      return false;
    }
    fcntl(pty_master_, F_SETFL, fcntl(pty_master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  void ClosePty() {
    if (pty_master_ >= 0) close(pty_master_);
    if (pty_slave_ >= 0) close(pty_slave_);
    pty_master_ = pty_slave_ = -1;
  }

  // Reads what the shell has written and queues it for the client; with
  // `all`, until nothing is left. False when the master side is done.
  bool ForwardShellOutput(bool all) {
    char buffer[4096];
    do {
      const ssize_t n = read(pty_master_, buffer, sizeof buffer);
      if (n > 0) {
        Queue(*client_,
              EncodeMessage(MessageType::kShellOutput,
                            std::string_view(buffer, static_cast<size_t>(n))));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    } while (all && client_ && client_->out.size() < kMaxPendingOutput);
    return true;
  }

  void WriteToShell(std::string_view bytes) {
    size_t done = 0;
    int waits = 0;
    while (done < bytes.size() && pty_master_ >= 0) {
      const ssize_t n =
          write(pty_master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < 10) {
        pollfd p{pty_master_, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // the shell takes no input: the rest is lost, as typed ahead
    }
  }

  // The relay thread while the sysop's shell runs: the door's main flow is
  // waiting for the shell and touches nothing here until Resume() joins.
  void Relay() {
    bool master_open = true;
    while (!stop_relay_.load() && client_) {
      pollfd fds[3] = {
          {wake_[0], POLLIN, 0}, {client_->fd, POLLIN, 0}, {-1, POLLIN, 0}};
      if (!client_->out.empty()) fds[1].events |= POLLOUT;
      if (master_open && client_->out.size() < kMaxPendingOutput / 2) {
        fds[2].fd = pty_master_;
      }
      const int ready = poll(fds, 3, 1000);
      if (ready < 0 && errno != EINTR) break;
      if (stop_relay_.load()) break;
      if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        master_open = ForwardShellOutput(false);
      }
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (!ReadFrom(*client_)) {
          DropClient();
          break;
        }
        while (std::optional<Message> m = client_->reader.Next()) {
          if (m->type == MessageType::kShellInput) {
            WriteToShell(m->payload);
          } else if (m->type == MessageType::kWindowSize) {
            if (auto size = DecodeSize(m->payload)) {
              rows_ = std::max<uint16_t>(size->first, 1);
              columns_ = std::max<uint16_t>(size->second, 1);
              winsize ws{};
              ws.ws_row = rows_;
              ws.ws_col = columns_;
              ioctl(pty_master_, TIOCSWINSZ, &ws);
            }
          }
        }
        if (client_->reader.failed()) {
          DropClient();
          break;
        }
      }
      Flush(*client_, true);
    }
    if (!client_ && pty_master_ >= 0) {
      // The sysop has gone: the shell gets a hang-up and ends.
      close(pty_master_);
      pty_master_ = -1;
    }
  }

  const std::string path_;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;

  std::vector<std::unique_ptr<Peer>> unattached_;
  std::unique_ptr<Peer> client_;
  ScreenImage latest_;  // the screen as the door last presented it
  ScreenImage shown_;   // the screen as the client has been sent it
  bool need_full_ = true;
  std::deque<std::string> keys_;
  uint16_t rows_ = LocalScreen::kRows;
  uint16_t columns_ = LocalScreen::kColumns;

  bool suspended_ = false;
  int pty_master_ = -1;
  int pty_slave_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_relay_{false};
  std::thread relay_;
};

}  // namespace

std::unique_ptr<Console> SocketConsole(const std::string& path) {
  auto console = std::make_unique<SocketConsoleImpl>(path);
  if (!console->Listen()) return nullptr;
  return console;
}

ConsoleSocketState ProbeConsoleSocket(const std::string& path) {
  sockaddr_un addr{};
  if (!FillAddress(path, addr)) return ConsoleSocketState::kBadPath;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    struct stat dir {};
    if (errno == ENOENT && stat(ParentDirectory(path).c_str(), &dir) == 0 &&
        S_ISDIR(dir.st_mode)) {
      return ConsoleSocketState::kFree;
    }
    return ConsoleSocketState::kBadPath;
  }
  if (!S_ISSOCK(st.st_mode)) return ConsoleSocketState::kNotSocket;
  const int fd = ConnectConsoleSocket(path);
  if (fd >= 0) {
    close(fd);
    return ConsoleSocketState::kLive;
  }
  // Refused: nobody listens. Anything else (a socket we may not use) is not
  // ours to replace.
  return errno == ECONNREFUSED ? ConsoleSocketState::kStale
                               : ConsoleSocketState::kLive;
}

int ConnectConsoleSocket(const std::string& path) {
  sockaddr_un addr{};
  if (!FillAddress(path, addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int r;
  do {
    r = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace qorvetta
