#include "attach/attach_client.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "console/open_console.h"
#include "console/socket_console.h"
#include "platform/clock.h"
#include "platform/descriptor_io.h"
#include "platform/print_text.h"
#include "platform/signals.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_size.h"
#include "terminal/console_protocol.h"
#include "terminal/cp437.h"
#include "terminal/key_decoder.h"
#include "terminal/local_screen.h"

namespace qorvetta {

namespace {

constexpr int kHelloWaitMs = 5000;
constexpr int kListingWaitMs = 1000;

SignalFlag window_changed;  // SIGWINCH: the sysop's terminal was resized
SignalFlag hung_up;         // SIGHUP: the sysop's terminal is gone

// A door gone is found by the write that fails, not by SIGPIPE.
void InstallClientSignals() {
  RouteSignal(SIGWINCH, {&window_changed});
  RouteSignal(SIGHUP, {&hung_up});
  IgnoreSignal(SIGPIPE);
}

// Sends to the door; false when the door is gone (or takes nothing for as
// long as the door itself would wait on a client).
bool SendAll(int fd, std::string_view bytes) {
  return WriteWhole(fd, bytes, kStallLimit) == bytes.size();
}

void WriteAll(int fd, std::string_view bytes) {
  WriteWhole(fd, bytes, kStallLimit);
}

// `text` from the door (or about it) as it may reach the sysop's terminal
// outside the renderer: printable ASCII, anything else as '?', so that no
// escape sequence, control byte or C1 code of the door's choosing is ever
// acted on by the terminal.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  return out;
}

// The next message from `fd`, waiting up to `timeout_ms`; nothing on the
// door's end, a broken stream or the time-out.
std::optional<Message> ReadMessage(int fd, MessageReader& reader,
                                   int timeout_ms) {
  const auto end = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (std::optional<Message> m = reader.Next()) return m;
    if (reader.failed()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - SteadyClock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[16384];
    const ssize_t n = ReadNow(fd, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    reader.Append(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

// The sysop's terminal's size, 80 × 25 when it tells none.
TerminalSize SysopTerminalSize() {
  return TerminalSizeOf(STDOUT_FILENO)
      .value_or(TerminalSize{LocalScreen::kRows, LocalScreen::kColumns});
}

// A status row as the sysop reads it in a list: UTF-8, runs of blanks
// shortened, no blanks at the ends.
std::string DescribeStatusRow(std::string_view cp437) {
  std::string out;
  int blanks = 0;
  for (char ch : cp437) {
    const auto code = static_cast<uint8_t>(ch);
    if (code == ' ' || code == 0 || code == 0xFF) {
      ++blanks;
      continue;
    }
    if (!out.empty()) out.append(static_cast<size_t>(std::min(blanks, 2)), ' ');
    blanks = 0;
    out += Cp437ToUtf8(code);
  }
  return out;
}

std::string ConnectError(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
      return Printable(path) + ": no door is serving a console there";
    case ECONNREFUSED:
      return Printable(path) + ": the door that served this console has ended";
    case EACCES:
    case EPERM:
      return Printable(path) +
             ": permission denied (the door runs as another user)";
    case ENAMETOOLONG:
      return Printable(path) + ": the path is too long for a socket";
    default:
      return Printable(path) + ": " + std::strerror(err);
  }
}

// Whether what serves the connected socket `fd` is a door we may trust: one
// run by root or by our own user (its credentials as the kernel saw them at
// its listen()).
bool ServedByTrustedUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
         (cred.uid == 0 || cred.uid == geteuid());
}

// Connects to the console at `path` if a door we may trust serves it.
// Otherwise -1, with the reason in `error`.
int ConnectTrusted(const std::string& path, std::string& error) {
  const int fd = ConnectConsoleSocket(path);
  if (fd < 0) {
    error = ConnectError(path, errno);
    return -1;
  }
  if (!ServedByTrustedUser(fd)) {
    close(fd);
    error = Printable(path) +
            ": refused: whatever serves this socket runs as another user";
    return -1;
  }
  return fd;
}

// A line typed on standard input, without its line end; nothing at the end
// of input.
std::optional<std::string> ReadAnswer() {
  char* line = nullptr;
  size_t capacity = 0;
  const ssize_t length = getline(&line, &capacity, stdin);
  std::optional<std::string> answer;
  if (length >= 0) {
    answer.emplace(line, static_cast<size_t>(length));
    if (!answer->empty() && answer->back() == '\n') answer->pop_back();
  }
  std::free(line);
  return answer;
}

// The sysop's pick from the doors in `directory`; nothing to attach to (or
// the sysop cancelled) gives nothing, with the reason shown.
std::optional<std::string> ChooseNode(const std::string& directory,
                                      int& status) {
  std::vector<NodeSocket> nodes = ListNodeSockets(directory);
  std::vector<const NodeSocket*> usable;
  for (const NodeSocket& n : nodes) {
    if (!n.other_user) usable.push_back(&n);
  }
  if (usable.empty()) {
    PrintText(stderr, "qorvetta: no door is serving a console in " +
                          Printable(directory) + "\n");
    status = 1;
    return std::nullopt;
  }
  if (usable.size() == 1) return usable.front()->path;
  std::string list =
      "Doors serving a console in " + Printable(directory) + ":\n";
  for (size_t i = 0; i < usable.size(); ++i) {
    const NodeSocket& n = *usable[i];
    list += "  " + std::to_string(i + 1) + "  " + n.name;
    if (!n.description.empty()) list += "  " + n.description;
    if (n.attached) list += "  (attached elsewhere)";
    list += "\n";
  }
  PrintText(stdout, list);
  for (;;) {
    PrintText(stdout, "Attach to which node (1-" +
                          std::to_string(usable.size()) +
                          ", Enter to cancel)? ");
    const std::optional<std::string> answer = ReadAnswer();
    if (!answer || answer->empty()) {
      status = 0;
      return std::nullopt;
    }
    char* end = nullptr;
    const long pick = std::strtol(answer->c_str(), &end, 10);
    if (end != answer->c_str() && *end == '\0' && pick >= 1 &&
        pick <= static_cast<long>(usable.size())) {
      return usable[static_cast<size_t>(pick - 1)]->path;
    }
  }
}

// The terminal in raw mode while the sysop's shell is relayed: the door's
// pseudo-terminal does the echo and the line editing.
struct RawMode {
  termios saved{};
  int fd = -1;
  int slot = -1;

  static void Restore(void* arg) {
    auto* self = static_cast<RawMode*>(arg);
    if (self->fd >= 0) tcsetattr(self->fd, TCSANOW, &self->saved);
  }
  bool Enter(int terminal) {
    if (tcgetattr(terminal, &saved) != 0) return false;
    termios raw = saved;
    cfmakeraw(&raw);
    fd = terminal;
    slot = RegisterTerminalRestore(&RawMode::Restore, this);
    tcsetattr(terminal, TCSANOW, &raw);
    return true;
  }
  void Leave() {
    if (fd < 0) return;
    UnregisterTerminalRestore(slot);
    Restore(this);
    fd = -1;
    slot = -1;
  }
  ~RawMode() { Leave(); }
};

class AttachSession {
 public:
  AttachSession(int socket_fd, std::string path, MessageReader reader)
      : fd_(socket_fd), path_(std::move(path)), reader_(std::move(reader)) {}

  // Runs until a detach or the door's end. The message for the sysop is
  // left in farewell().
  int Run(Console& console) {
    console_ = &console;
    HandleMessages();
    for (;;) {
      if (done_) return status_;
      pollfd fds[4] = {{STDIN_FILENO, POLLIN, 0},
                       {fd_, POLLIN, 0},
                       {window_changed.fd(), POLLIN, 0},
                       {hung_up.fd(), POLLIN, 0}};
      int timeout = -1;
      if (std::optional<KeyDecoder::TimePoint> deadline = decoder_.deadline()) {
        timeout = static_cast<int>(std::max<long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                            SteadyClock::now())
                   .count()));
      }
      const int ready = poll(fds, 4, timeout);
      if (ready < 0 && errno != EINTR) return Finish(1, "poll failed");
      if (hung_up.raised()) return Finish(0, "");
      // A resize just after the poll wakes the next one.
      if (ready > 0 && (fds[2].revents & POLLIN) != 0 &&
          window_changed.Lower()) {
        SendWindowSize();
      }
      if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadDoor();
        if (done_) return status_;
      }
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadTerminal();
        if (done_) return status_;
      }
      if (!shell_) {
        if (std::optional<std::string> key =
                decoder_.Flush(SteadyClock::now())) {
          SendKey(*key);
        }
      }
    }
  }

  const std::string& farewell() const { return farewell_; }
  // Puts the terminal back from the shell's raw mode; true when the session
  // ended during the shell.
  bool LeaveShellMode() {
    raw_.Leave();
    return shell_;
  }

 private:
  int Finish(int status, std::string farewell) {
    done_ = true;
    status_ = status;
    farewell_ = std::move(farewell);
    return status;
  }

  // Sends a message to the door; the session ends when the door is gone.
  void Send(MessageType type, std::string_view payload) {
    if (!SendAll(fd_, EncodeMessage(type, payload))) {
      Finish(0, "The door has ended.");
    }
  }

  void SendKey(const std::string& key) { Send(MessageType::kKey, key); }

  void ReadTerminal() {
    char buffer[4096];
    const ssize_t n = ReadNow(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return;
    if (n < 0) {
      Finish(0, "");  // the sysop's terminal is gone
      return;
    }
    const auto now = SteadyClock::now();
    std::string shell_input;
    for (ssize_t i = 0; i < n; ++i) {
      const auto byte = static_cast<uint8_t>(buffer[i]);
      if (byte == kDetachKey) {
        if (!shell_input.empty()) {
          SendAll(fd_, EncodeMessage(MessageType::kShellInput, shell_input));
        }
        Finish(0, shell_ ? "Detached from " + path_ +
                               "; the shell was ended, the door goes on."
                         : "Detached from " + path_ + "; the door goes on.");
        return;
      }
      if (shell_) {
        shell_input.push_back(static_cast<char>(byte));
      } else if (std::optional<std::string> key = decoder_.Feed(byte, now)) {
        SendKey(*key);
        if (done_) return;
      }
    }
    if (!shell_input.empty()) Send(MessageType::kShellInput, shell_input);
  }

  void ReadDoor() {
    char buffer[65536];
    const ssize_t n = ReadNow(fd_, buffer, sizeof buffer);
    if (n == 0) return;
    if (n < 0) {
      Finish(0, goodbye_.empty() ? "The door has ended." : goodbye_);
      return;
    }
    reader_.Append(std::string_view(buffer, static_cast<size_t>(n)));
    HandleMessages();
  }

  void HandleMessages() {
    bool screen_changed = false;
    while (std::optional<Message> m = reader_.Next()) {
      switch (m->type) {
        case MessageType::kScreen:
        case MessageType::kChanges:
          if (ApplyScreenMessage(*m, image_)) screen_changed = true;
          break;
        case MessageType::kShellStart:
          if (screen_changed) Draw();
          screen_changed = false;
          StartShell();
          break;
        case MessageType::kShellOutput:
          if (shell_) WriteAll(STDOUT_FILENO, m->payload);
          break;
        case MessageType::kShellEnd:
          EndShell();
          break;
        case MessageType::kGoodbye:
          goodbye_ = m->payload;
          break;
        case MessageType::kPing:
          Send(MessageType::kPong, "");
          break;
        default:
          break;
      }
    }
    if (reader_.failed()) {
      Finish(1, path_ + ": the door sent something this client cannot read");
      return;
    }
    if (screen_changed && !shell_) Draw();
  }

  void Draw() { console_->Present(image_); }

  void StartShell() {
    if (shell_) return;
    console_->Suspend();
    raw_.Enter(STDIN_FILENO);
    shell_ = true;
    decoder_.Reset();
    WriteAll(STDOUT_FILENO,
             "\r\n[The sysop's shell on the door. Exit the shell to go back "
             "to the caller; Ctrl-] detaches and ends the shell.]\r\n");
    SendWindowSize();
  }

  // The terminal's size as it is now, for the door's pseudo-terminal of the
  // shell. A door that is gone is found by the next read.
  void SendWindowSize() {
    const auto [rows, columns] = SysopTerminalSize();
    SendAll(fd_,
            EncodeMessage(MessageType::kWindowSize, EncodeSize(rows, columns)));
  }

  void EndShell() {
    if (!shell_) return;
    raw_.Leave();
    shell_ = false;
    console_->Resume();
  }

  const int fd_;
  const std::string path_;
  Console* console_ = nullptr;
  MessageReader reader_;
  ScreenImage image_;
  KeyDecoder decoder_;
  RawMode raw_;
  bool shell_ = false;
  bool done_ = false;
  int status_ = 0;
  std::string farewell_;
  std::string goodbye_;
};

int Attach(const std::string& path) {
  std::string error;
  const int fd = ConnectTrusted(path, error);
  if (fd < 0) {
    PrintText(stderr, "qorvetta: " + error + "\n");
    return 1;
  }
  MessageReader reader;
  std::optional<Message> first = ReadMessage(fd, reader, kHelloWaitMs);
  if (!first || first->type != MessageType::kHello) {
    if (first && first->type == MessageType::kGoodbye) {
      PrintText(stderr, "qorvetta: " + Printable(path) + ": " +
                            Printable(first->payload) + "\n");
    } else {
      PrintText(stderr, "qorvetta: " + Printable(path) +
                            ": no answer from a door's console\n");
    }
    close(fd);
    return 1;
  }
  std::optional<Hello> hello = DecodeHello(first->payload);
  if (!hello || hello->version != kConsoleProtocolVersion) {
    PrintText(
        stderr,
        "qorvetta: " + Printable(path) +
            ": the door speaks another version of the console protocol\n");
    close(fd);
    return 1;
  }
  const char* term_env = std::getenv("TERM");
  const std::string term =
      term_env != nullptr && *term_env != '\0' ? term_env : "xterm";
  const auto [rows, columns] = SysopTerminalSize();
  // The door gives the sysop's shell this terminal's size and type.
  if (!SendAll(fd, EncodeMessage(MessageType::kAttach,
                                 EncodeAttach({rows, columns, term})))) {
    PrintText(stderr, "qorvetta: " + Printable(path) +
                          ": the door closed the connection\n");
    close(fd);
    return 1;
  }

  // Whatever came after the hello is read on by the session.
  AttachSession session(fd, path, std::move(reader));
  int status;
  bool ended_in_shell = false;
  {
    // The door's shell comes over the socket: the session reads this
    // terminal and relays the shell itself.
    std::unique_ptr<Console> console = TerminalConsole(
        STDIN_FILENO, STDOUT_FILENO, false, term, ShellRelay::kBySuspender);
    if (!console) {
      PrintText(stderr, "qorvetta: cannot use this terminal (TERM=" +
                            Printable(term) + ")\n");
      close(fd);
      return 1;
    }
    status = session.Run(*console);
    ended_in_shell = session.LeaveShellMode();
  }  // the terminal is put back here
  close(fd);
  if (!session.farewell().empty()) {
    // The shell leaves the cursor after its prompt: the last words start a
    // line of their own.
    PrintText(stdout, std::string(ended_in_shell ? "\n" : "") +
                          "qorvetta: " + Printable(session.farewell()) + "\n");
  }
  return status;
}

}  // namespace

std::vector<NodeSocket> ListNodeSockets(const std::string& directory) {
  std::vector<NodeSocket> nodes;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return nodes;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path =
        directory + (directory.ends_with('/') ? "" : "/") + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    NodeSocket node{path, Printable(name), "", false, false};
    const int fd = ConnectConsoleSocket(path);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) {
        node.other_user = true;
        nodes.push_back(node);
      }
      continue;  // a dead door's socket
    }
    if (!ServedByTrustedUser(fd)) {
      // Not a door we may trust: listed as another user's, never read.
      close(fd);
      node.other_user = true;
      nodes.push_back(node);
      continue;
    }
    MessageReader reader;
    std::optional<Message> m = ReadMessage(fd, reader, kListingWaitMs);
    close(fd);
    if (!m) continue;
    if (m->type == MessageType::kGoodbye) {
      node.other_user = true;
    } else if (m->type == MessageType::kHello) {
      if (std::optional<Hello> hello = DecodeHello(m->payload)) {
        node.attached = hello->attached;
        node.description =
            DescribeStatusRow(std::string_view(hello->status_rows)
                                  .substr(0, LocalScreen::kColumns));
      }
    } else {
      continue;
    }
    nodes.push_back(node);
  }
  return nodes;
}

int RunAttachClient(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty()) {
    PrintText(stderr, "usage: qorvetta --attach SOCKET|DIRECTORY\n");
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    PrintText(stderr, "qorvetta: --attach needs a terminal\n");
    return 1;
  }
  InstallClientSignals();
  std::string path = args[0];
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    int status = 0;
    std::optional<std::string> chosen = ChooseNode(path, status);
    if (!chosen) return status;
    path = *chosen;
  }
  return Attach(path);
}

}  // namespace qorvetta
