#include "console/socket_console.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "console/relay_thread.h"
#include "console/shell_pty.h"
#include "platform/descriptor_io.h"
#include "terminal/console_protocol.h"

namespace qorvetta {

namespace {

using Millis = std::chrono::milliseconds;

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
constexpr Millis kGoodbyeWait{500};
// The shell relay's longest sleep: how soon it notices a client's silence.
constexpr int kRelayPassMs = 250;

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
  Millis behind_since{};  // when it last took output, while it owes some
  Millis heard_at{};      // when it last sent anything
  bool watching_writable = false;
  bool in_shell = false;  // the sysop's shell is relayed to this client
  std::string term;       // its terminal type, from the attach
};

class SocketConsoleImpl : public Console {
 public:
  SocketConsoleImpl(std::string path, const Clock& clock)
      : path_(std::move(path)), clock_(clock) {}

  ~SocketConsoleImpl() override {
    if (suspended_) Resume();
    if (client_) {
      WriteWhole(client_->fd,
                 client_->out + EncodeMessage(MessageType::kGoodbye,
                                              "The door has ended."),
                 kGoodbyeWait);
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

  bool KeyWaiting() const override { return !suspended_ && !keys_.empty(); }

  // While nobody is attached nothing is seen. A newcomer wakes the door,
  // which presents what it let wait before it reads the keys, and so before
  // the newcomer is greeted.
  bool ShowsNothing() const override { return !client_; }

  std::optional<Millis> UntilServiceDue() const override {
    if (suspended_ || !client_ || client_->out.empty()) return std::nullopt;
    const Millis owed_for = Now() - client_->behind_since;
    return std::max(Millis(0), Millis(kStallLimit) - owed_for);
  }

  int Suspend() override {
    if (suspended_) return shell_.slave();
    Service();
    if (!client_ || !shell_.Open(rows_, columns_)) return -1;
    if (!relay_.Open()) {
      shell_.Close();
      return -1;
    }
    Queue(*client_, EncodeMessage(MessageType::kShellStart, ""));
    client_->in_shell = true;
    client_->heard_at = Now();
    last_ping_ = Now();
    shell_term_ = client_->term;
    Watch(relay_.stop_fd(), EPOLLIN);
    Watch(shell_.master(), EPOLLIN);
    master_watched_ = true;
    suspended_ = true;
    relay_.Start([this] { return RelayPass(); });
    return shell_.slave();
  }

  void Resume() override {
    if (!suspended_) return;
    relay_.Stop();
    Unwatch(relay_.stop_fd());
    relay_.Close();
    if (client_ && client_->in_shell) {
      // What the shell wrote last, before it ended.
      ForwardShellOutput(true);
      Queue(*client_, EncodeMessage(MessageType::kShellEnd, ""));
      client_->in_shell = false;
    }
    EndShell();
    shell_.Close();
    suspended_ = false;
    need_full_ = true;
    Service();
  }

  std::string ShellTerm() const override { return shell_term_; }

 private:
  Millis Now() const { return clock_.Monotonic(); }

  // The one serving pass, of the door's own passes and of the shell relay
  // alike: new connections, their messages, what the client is owed (the
  // screen, or the shell's output) and the sends.
  void Service() {
    AcceptNew();
    ServeUnattached();
    if (client_) ServeClient();
    if (client_) {
      if (client_->in_shell) {
        ForwardShellOutput(false);
        if (Now() - last_ping_ >= kPingInterval) {
          Queue(*client_, EncodeMessage(MessageType::kPing, ""));
          last_ping_ = Now();
        }
      } else {
        SendUpdate();
      }
    }
    if (client_) Flush(*client_, true);
    // While the client is behind, the shell's output waits in the
    // pseudo-terminal (and holds the shell) instead of waking the relay.
    const bool want_master = client_ && client_->in_shell &&
                             shell_.master() >= 0 &&
                             client_->out.size() < kMaxPendingOutput / 2;
    if (want_master != master_watched_ && shell_.master() >= 0) {
      Rewatch(shell_.master(), want_master ? EPOLLIN : 0u);
      master_watched_ = want_master;
    }
  }

  // The shell relay's pass, on its own thread: the door's main flow waits
  // for the shell and touches nothing here until Resume() stops the relay.
  // The stop descriptor is in the epoll set.
  bool RelayPass() {
    Service();
    epoll_event events[8];
    epoll_wait(epoll_fd_, events, 8, kRelayPassMs);
    return true;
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
        WriteNow(fd, EncodeMessage(MessageType::kGoodbye,
                                   "Refused: this door's console belongs to "
                                   "another user."));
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
      hello.status_rows = latest_.RowText(24) + latest_.RowText(25);
      peer->out = EncodeHello(hello);
      peer->behind_since = Now();
      Watch(fd, EPOLLIN);
      unattached_.push_back(std::move(peer));
    }
  }

  // Connections that have not attached: their hello goes out, and the first
  // that asks to attach becomes the client.
  void ServeUnattached() {
    for (size_t i = 0; i < unattached_.size();) {
      Peer& peer = *unattached_[i];
      std::optional<AttachRequest> attach;
      bool alive = ReadFrom(peer);
      while (alive && !attach) {
        std::optional<Message> m = peer.reader.Next();
        if (!m) break;
        if (m->type == MessageType::kAttach) {
          attach = DecodeAttach(m->payload).value_or(AttachRequest{});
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
  }

  void Attach(std::unique_ptr<Peer> peer, const AttachRequest& request) {
    if (client_) {
      Queue(*client_,
            EncodeMessage(MessageType::kGoodbye,
                          client_->in_shell
                              ? "Another terminal has attached; the shell "
                                "was ended."
                              : "Another terminal has attached."));
      Flush(*client_, false);
      DropClient();
    }
    client_ = std::move(peer);
    client_->term = request.term;
    client_->heard_at = Now();
    rows_ = request.rows;
    columns_ = request.columns;
    need_full_ = true;
  }

  void ServeClient() {
    if (!ReadFrom(*client_)) {
      DropClient();
      return;
    }
    while (std::optional<Message> m = client_->reader.Next()) {
      switch (m->type) {
        case MessageType::kKey:
          if (!m->payload.empty() && m->payload.size() <= 2 &&
              keys_.size() < kMaxQueuedKeys) {
            keys_.push_back(std::move(m->payload));
          }
          break;
        case MessageType::kShellInput:
          if (client_->in_shell) shell_.Write(m->payload);
          break;
        case MessageType::kWindowSize:
          if (auto size = DecodeSize(m->payload)) {
            rows_ = size->first;
            columns_ = size->second;
            if (client_->in_shell) shell_.Resize(rows_, columns_);
          }
          break;
        default:
          break;  // kPong and the like: reading it was the point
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

  // Reads what the shell has written and queues it for the client; with
  // `all`, until nothing is left. A master that reads end of file (every
  // slave closed) is no longer watched.
  void ForwardShellOutput(bool all) {
    if (shell_.master() < 0) return;
    char buffer[4096];
    while (client_->out.size() <
           (all ? kMaxPendingOutput : kMaxPendingOutput / 2)) {
      const ssize_t n = ReadNow(shell_.master(), buffer, sizeof buffer);
      if (n <= 0) {
        if (n < 0) EndShell();
        return;
      }
      Queue(*client_,
            EncodeMessage(MessageType::kShellOutput,
                          std::string_view(buffer, static_cast<size_t>(n))));
    }
  }

  // Reads what `peer` has sent. False when it has gone.
  bool ReadFrom(Peer& peer) {
    std::string bytes;
    const bool alive = ReadAvailable(peer.fd, bytes, kMaxReadPerPass);
    if (!bytes.empty()) {
      peer.reader.Append(bytes);
      peer.heard_at = Now();
    }
    return alive;
  }

  void Queue(Peer& peer, std::string_view bytes) {
    if (peer.out.empty()) peer.behind_since = Now();
    peer.out.append(bytes);
  }

  // Sends what it can without waiting. The client is dropped when it owes
  // too much, has taken nothing for kStallLimit or, during the shell, has
  // answered nothing for that long.
  void Flush(Peer& peer, bool is_client) {
    const ssize_t n = WriteNow(peer.fd, peer.out);
    if (n < 0) {
      if (is_client) {
        DropClient();
      } else {
        peer.out.clear();
      }
      return;
    }
    if (n > 0) {
      peer.out.erase(0, static_cast<size_t>(n));
      peer.behind_since = Now();
    }
    if (is_client &&
        (peer.out.size() > kMaxPendingOutput ||
         (!peer.out.empty() && Now() - peer.behind_since > kStallLimit) ||
         (peer.in_shell && Now() - peer.heard_at > kStallLimit))) {
      // Told why, if it ever reads again: the goodbye follows the rest of
      // the stream it owes, whole messages only.
      const std::string limit = std::to_string(kStallLimit.count());
      Queue(peer,
            EncodeMessage(MessageType::kGoodbye,
                          peer.in_shell
                              ? "Dropped: this terminal answered nothing for " +
                                    limit + " seconds; the shell was ended."
                              : "Dropped: this terminal fell too far "
                                "behind."));
      WriteNow(peer.fd, peer.out);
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

  // The client goes; the shell relayed to it gets a hang-up and ends.
  void DropClient() {
    if (!client_) return;
    if (client_->in_shell) EndShell();
    Close(client_);
    keys_.clear();
  }

  // The shell's session gets a hang-up; the door may still be waiting for
  // it to end.
  void EndShell() {
    if (shell_.master() >= 0) Unwatch(shell_.master());
    master_watched_ = false;
    shell_.HangUp();
  }

  void Close(std::unique_ptr<Peer>& peer) {
    if (!peer) return;
    if (peer->fd >= 0) {
      Unwatch(peer->fd);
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

  void Unwatch(int fd) { epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr); }

  const std::string path_;
  const Clock& clock_;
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
  ShellPty shell_;
  std::string shell_term_;
  bool master_watched_ = false;
  Millis last_ping_{};
  RelayThread relay_;
};

}  // namespace

std::unique_ptr<Console> SocketConsole(const std::string& path,
                                       const Clock& clock) {
  auto console = std::make_unique<SocketConsoleImpl>(path, clock);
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
