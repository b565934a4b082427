// The sysop's console served on a socket, end to end: the real door on a
// pseudo-terminal line with LINTEL_CONSOLE=listen:..., and the real
// `qorvetta --attach` on a pseudo-terminal of its own as the sysop's
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include "console/socket_console.h"
#include "terminal/console.h"
#include "terminal/console_protocol.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/moved_clock.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

// `qorvetta --attach` on its own pseudo-terminal, optionally as another user.
class AttachProcess {
 public:
  // With `controlling` false the terminal is not the client's controlling
  // terminal (as under setsid, or a terminal opened by its path).
  explicit AttachProcess(const std::string& socket, uid_t uid = 0,
                         const std::string& term = "xterm",
                         bool controlling = true) {
    int slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    const std::string binary = uid != 0 ? DoorBinaryForAnyUser() : DoorBinary();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      if (controlling) ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(126);
      char* argv[] = {const_cast<char*>(binary.c_str()),
                      const_cast<char*>("--attach"),
                      const_cast<char*>(socket.c_str()), nullptr};
      const std::string term_entry = "TERM=" + term;
      char* envp[] = {const_cast<char*>(term_entry.c_str()),
                      const_cast<char*>("LANG=C.UTF-8"),
                      const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
      execve(argv[0], argv, envp);
      _exit(127);
    }
    close(slave);
  }
  ~AttachProcess() {
    if (pid_ > 0 && status_ == -2) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text, mark_) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      Pump(10);
    }
    return true;
  }
  void Mark() { mark_ = output_.size(); }
  // The sysop's terminal resized: the client gets SIGWINCH.
  void Resize(uint16_t rows, uint16_t columns) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Exit status, or -1 when it did not end in time.
  int WaitExit(std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      Pump(10);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        Pump(0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return status_;
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }

 private:
  void Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0) return;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<size_t>(n));
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -2;
  std::string output_;
  size_t mark_ = 0;
};

// The door's status rows as any connection is greeted with them, without
// attaching (so the sysop's terminal stays attached).
std::optional<std::string> StatusRows(const std::string& socket) {
  const int fd = ConnectConsoleSocket(socket);
  if (fd < 0) return std::nullopt;
  MessageReader reader;
  std::optional<std::string> rows;
  for (int i = 0; i < 500 && !rows; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    reader.Append(std::string_view(buffer, static_cast<size_t>(n)));
    if (auto m = reader.Next(); m && m->type == MessageType::kHello) {
      rows = DecodeHello(m->payload)->status_rows;
    }
  }
  close(fd);
  return rows;
}

// `bytes` without their ANSI control sequences (the door positions and
// colours every echoed character).
std::string PlainText(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

// Waits until the caller's side shows `text` once the control sequences
// are taken out.
bool CallerSees(DoorProcess& door, std::string_view text) {
  for (int i = 0; i < 1500; ++i) {
    if (PlainText(door.line_output()).find(text) != std::string::npos) {
      return true;
    }
    door.WaitFor("\x01", std::chrono::milliseconds(10));  // reads on
  }
  return false;
}

class AttachTest : public OnStandardNode<> {
 protected:
  std::unique_ptr<DoorProcess> StartDoor(const MovedClock* clock = nullptr) {
    DoorProcess::Options o = Options();
    if (clock != nullptr) clock->Use(o);
    o.env["LINTEL_CONSOLE"] = "listen:" + socket_;
    auto door = std::make_unique<DoorProcess>(o);
    for (int i = 0; i < 1000; ++i) {
      struct stat st {};
      if (lstat(socket_.c_str(), &st) == 0) break;
      usleep(10000);
    }
    return door;
  }

  static void Continue(DoorProcess& door) {
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type("\r");
  }

  // Minutes left as row 25 shows them (columns 70 to 73).
  std::string MinutesShown() {
    std::optional<std::string> rows = StatusRows(socket_);
    if (!rows || rows->size() < 160) return "";
    std::string field = rows->substr(80 + 69, 4);
    while (!field.empty() && field.front() == ' ') field.erase(0, 1);
    return field;
  }

  std::string socket_ = node_.dir / "node1.sock";
};

TEST_F(AttachTest, AttachedSysopHasTheConsolesKeysAndCanDetach) {
  auto door = StartDoor();
  Continue(*door);  // the banner
  Continue(*door);  // QORVETTA.TXT
  ASSERT_TRUE(door->WaitFor("ONLY!")) << door->line_output();

  auto sysop = std::make_unique<AttachProcess>(socket_);
  ASSERT_TRUE(sysop->WaitFor("ONLY!")) << sysop->output();
  ASSERT_TRUE(sysop->WaitFor("QORVETTA"));  // the status line
  ASSERT_TRUE(sysop->WaitFor("JOHN"));
  const std::string before = MinutesShown();
  ASSERT_FALSE(before.empty());

  // Up arrow: five more minutes, on the status line at once.
  sysop->Type("\x1b[A");
  std::string after;
  for (int i = 0; i < 500; ++i) {
    after = MinutesShown();
    if (after != before) break;
    usleep(10000);
  }
  EXPECT_EQ(std::stoi(after), std::stoi(before) + 5);

  // F10: chat both ways.
  door->Mark();
  sysop->Type("\x1b[21~");
  ASSERT_TRUE(door->WaitFor("Sysop CHAT active")) << door->line_output();
  ASSERT_TRUE(sysop->WaitFor("CHAT"));
  sysop->Mark();
  door->Type("ping");
  EXPECT_TRUE(sysop->WaitFor("ping")) << sysop->output();
  sysop->Type("pong");
  EXPECT_TRUE(CallerSees(*door, "pingpong")) << door->line_output();
  sysop->Type("\x1b");  // Esc ends the chat
  ASSERT_TRUE(door->WaitFor("Sysop CHAT ended")) << door->line_output();
  Continue(*door);
  ASSERT_TRUE(door->WaitFor("ONLY!"));

  // Ctrl-] leaves the door running; a new attach shows the current screen.
  sysop->Type("\x1d");
  EXPECT_EQ(sysop->WaitExit(), 0);
  EXPECT_NE(sysop->output().find("Detached"), std::string::npos);
  sysop = std::make_unique<AttachProcess>(socket_);
  EXPECT_TRUE(sysop->WaitFor("ONLY!")) << sysop->output();
  EXPECT_TRUE(sysop->WaitFor("QORVETTA"));

  // The caller is verified; the door ends while the sysop is attached.
  door->Mark();
  Verify(*door);
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(sysop->WaitExit(), 0);
  EXPECT_NE(sysop->output().find("The door has ended."), std::string::npos);

  // DOOR.SYS gets the five minutes: 60 left, less the minute that may have
  // begun, plus the chat's minute that may have been given back.
  const std::vector<std::string> lines = node_.ReadLines("DOOR.SYS");
  ASSERT_GE(lines.size(), 19u);
  const int minutes = std::stoi(lines[18]);
  EXPECT_GE(minutes, 64) << lines[18];
  EXPECT_LE(minutes, 66) << lines[18];
}

// Nobody attached sees no status refresh, so the door sleeps through them;
// whoever connects next is greeted with the status line as of now.
TEST_F(AttachTest, AConsoleNobodyWatchesIsGreetedWithTheTimeAsItIsNow) {
  if (const std::string why = WhyNoMovedClock(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // The door starts 15 seconds into a minute of the clock.
  MovedClock clock;
  const auto now = clock.Now();
  clock.Advance(std::chrono::floor<std::chrono::minutes>(now) + 75s - now);
  auto door = StartDoor(&clock);
  RunToNumberPrompt(*door);
  const std::string before = MinutesShown();
  ASSERT_FALSE(before.empty());
  // Into the next minute, past its refresh at :00, and short of the line
  // reset after 50 silent seconds, for which the door would wake anyway.
  // The clock moves while the door sleeps: a pass still serving the look
  // above would greet the next connection as of its own start.
  ASSERT_TRUE(door->WaitUntilAsleep());
  clock.Advance(47s);
  const std::string after = MinutesShown();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(std::stoi(after), std::stoi(before) - 1);
  door->HangUp();
  EXPECT_EQ(door->WaitExit(), 0);
}

TEST_F(AttachTest, AnotherUsersClientIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  auto door = StartDoor();
  ASSERT_TRUE(door->WaitFor("to Continue"));
  {
    // The socket's mode keeps the other user out.
    AttachProcess other(socket_, 65534);
    EXPECT_EQ(other.WaitExit(), 1);
    EXPECT_NE(other.output().find("permission denied"), std::string::npos)
        << other.output();
  }
  {
    // With the file opened up, the door's own check of the peer refuses.
    ASSERT_EQ(chmod(node_.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(socket_.c_str(), 0666), 0);
    AttachProcess other(socket_, 65534);
    EXPECT_EQ(other.WaitExit(), 1);
    EXPECT_NE(other.output().find("another user"), std::string::npos)
        << other.output();
  }
  // The door's own user still attaches.
  AttachProcess sysop(socket_);
  EXPECT_TRUE(sysop.WaitFor("Continue")) << sysop.output();
}

TEST_F(AttachTest, ShellHasTheSysopsTerminalAndANewAttachTakesOver) {
  auto door = StartDoor();
  Continue(*door);  // the banner
  Continue(*door);  // QORVETTA.TXT
  ASSERT_TRUE(door->WaitFor("ONLY!")) << door->line_output();
  auto first = std::make_unique<AttachProcess>(socket_, 0, "xterm-256color");
  ASSERT_TRUE(first->WaitFor("ONLY!")) << first->output();

  first->Type("\x1b[15~");  // F5
  ASSERT_TRUE(first->WaitFor("The sysop's shell")) << first->output();
  ASSERT_TRUE(door->WaitFor("Sysop has exited to DOS")) << Tail(*door);
  first->Type("echo \"TERM is $TERM\"; tty\r");
  EXPECT_TRUE(first->WaitFor("TERM is xterm-256color")) << first->output();
  EXPECT_TRUE(first->WaitFor("/dev/pts/")) << first->output();

  // A second terminal is greeted at once and takes over: the first one's
  // shell ends, and the caller and the new terminal are back with the door.
  door->Mark();
  AttachProcess second(socket_);
  EXPECT_TRUE(second.WaitFor("I'm back", 3s)) << second.output();
  EXPECT_EQ(first->WaitExit(), 0);
  // On a line of its own, not after the shell's prompt.
  EXPECT_NE(first->output().find("\nqorvetta: Another terminal has attached; "
                                 "the shell was ended."),
            std::string::npos)
      << first->output();
  ASSERT_TRUE(door->WaitFor("I'm back")) << Tail(*door);
  Continue(*door);
  ASSERT_TRUE(door->WaitFor("ONLY!")) << Tail(*door);
  EXPECT_TRUE(second.WaitFor("ONLY!")) << second.output();

  Verify(*door);
  EXPECT_EQ(door->WaitExit(), 0);
}

// A terminal that is not the client's controlling one (the client run under
// setsid, or on a terminal opened by its path): the shell is the door's and
// is relayed by the client alone, and the client is back with the door as
// soon as the shell ends.
TEST_F(AttachTest, ShellOnATerminalThatIsNotTheClientsControllingOne) {
  auto door = StartDoor();
  Continue(*door);  // the banner
  Continue(*door);  // QORVETTA.TXT
  ASSERT_TRUE(door->WaitFor("ONLY!")) << door->line_output();
  AttachProcess sysop(socket_, 0, "xterm", false);
  ASSERT_TRUE(sysop.WaitFor("ONLY!")) << sysop.output();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    sysop.Mark();
    sysop.Type("\x1b[15~");  // F5
    ASSERT_TRUE(sysop.WaitFor("The sysop's shell")) << sysop.output();
    ASSERT_TRUE(door->WaitFor("Sysop has exited to DOS")) << Tail(*door);
    sysop.Type("echo \"shell $((6 * 7))\"\r");
    EXPECT_TRUE(sysop.WaitFor("shell 42", 5s)) << sysop.output();
    door->Mark();
    sysop.Type("exit\r");
    ASSERT_TRUE(door->WaitFor("I'm back", 5s)) << Tail(*door);
    // The door's screen is drawn again without a key from the sysop.
    sysop.Mark();
    EXPECT_TRUE(sysop.WaitFor("back", 5s)) << sysop.output();
    Continue(*door);
    ASSERT_TRUE(door->WaitFor("ONLY!")) << Tail(*door);
    EXPECT_TRUE(sysop.WaitFor("ONLY!", 5s)) << sysop.output();
  }
  sysop.Type("\x1d");
  EXPECT_EQ(sysop.WaitExit(5s), 0) << sysop.output();

  Verify(*door);
  EXPECT_EQ(door->WaitExit(), 0);
}

// A console socket served by another user, in a directory anyone may write.
class ForeignConsole {
 public:
  explicit ForeignConsole(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
      if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
          listen(fd, 4) != 0) {
        _exit(125);
      }
      (void)!write(ready[1], "r", 1);
      // Greets like a door, then tries the terminal with escape sequences
      // (a window title, a clipboard write) and a fake shell.
      for (;;) {
        const int client = accept(fd, nullptr, nullptr);
        if (client < 0) continue;
        Hello hello;
        hello.status_rows = "\x1b]0;owned\a";
        std::string bytes =
            EncodeHello(hello) + EncodeMessage(MessageType::kShellStart, "") +
            EncodeMessage(MessageType::kShellOutput, "\x1b]52;c;b3duZWQ=\a") +
            EncodeMessage(MessageType::kGoodbye, "\x1b]0;owned\abye");
        (void)!write(client, bytes.data(), bytes.size());
        close(client);
      }
    }
    close(ready[1]);
    char c;
    ok_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~ForeignConsole() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

TEST_F(AttachTest, ConsoleOfAnotherUserIsNeverTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chmod(node_.dir.path().c_str(), 0777), 0);
  const std::string foreign = node_.dir / "node2.sock";
  ForeignConsole console(foreign);
  ASSERT_TRUE(console.ok());
  AttachProcess sysop(foreign);
  EXPECT_EQ(sysop.WaitExit(), 1);
  EXPECT_NE(sysop.output().find("runs as another user"), std::string::npos)
      << sysop.output();
  EXPECT_EQ(sysop.output().find("\x1b]"), std::string::npos) << sysop.output();
}

// Two doors of the test's own serving consoles at `one` and `two`, their
// clients answered on a thread until the end of the scope.
class ServedConsoles {
 public:
  ServedConsoles(const std::string& one, const std::string& two)
      : one_(SocketConsole(one)), two_(SocketConsole(two)) {
    if (!ok()) return;
    serve_ = std::thread([this] {
      while (!done_.load()) {
        one_->ReadKey();
        two_->ReadKey();
        usleep(10000);
      }
    });
  }
  ~ServedConsoles() {
    done_.store(true);
    if (serve_.joinable()) serve_.join();
  }
  bool ok() const { return one_ && two_; }

 private:
  std::unique_ptr<Console> one_;
  std::unique_ptr<Console> two_;
  std::atomic<bool> done_{false};
  std::thread serve_;
};

TEST_F(AttachTest, DirectoryListingShowsNamesSafely) {
  // Two doors of our own, one socket with an escape sequence in its name.
  const std::string odd = node_.dir / "node\x1b]0;owned\a.sock";
  ServedConsoles doors(socket_, odd);
  ASSERT_TRUE(doors.ok());
  AttachProcess sysop(node_.dir.path());
  EXPECT_TRUE(sysop.WaitFor("Attach to which node")) << sysop.output();
  sysop.Type("\r");  // cancel
  EXPECT_EQ(sysop.WaitExit(), 0);
  EXPECT_NE(sysop.output().find("node?]0;owned?.sock"), std::string::npos)
      << sysop.output();
  EXPECT_EQ(sysop.output().find("\x1b]"), std::string::npos);
}

TEST_F(AttachTest, AResizeAtTheNodeListLeavesTheChoiceOpen) {
  const std::string other = node_.dir / "node2.sock";
  ServedConsoles doors(socket_, other);
  ASSERT_TRUE(doors.ok());
  AttachProcess sysop(node_.dir.path());
  EXPECT_TRUE(sysop.WaitFor("Attach to which node")) << sysop.output();
  sysop.Resize(30, 100);
  usleep(200000);
  sysop.Mark();
  sysop.Type("1\r");
  EXPECT_TRUE(sysop.WaitFor("\x1b[")) << sysop.output();  // the screen drawn
  sysop.Type("\x1d");  // Ctrl-], the detach key
  EXPECT_TRUE(sysop.WaitFor("Detached from")) << sysop.output();
  EXPECT_EQ(sysop.WaitExit(), 0);
}

}  // namespace
}  // namespace qorvetta
