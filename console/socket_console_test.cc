#include "console/socket_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <span>

#include "terminal/console_protocol.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

using namespace std::chrono_literals;

// A sysop's client for the tests. While it waits it lets the door's side run
// (the console serves its connections whenever the door reads a key).
class TestClient {
 public:
  explicit TestClient(const std::string& path)
      : fd_(ConnectConsoleSocket(path)) {}
  ~TestClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Send(MessageType type, std::string_view payload) {
    const std::string bytes = EncodeMessage(type, payload);
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Asks to attach as a 25 × 80 terminal of type `term` and takes in the
  // whole screen the door then sends, serving `door` meanwhile. False when
  // no screen comes.
  bool Attach(Console* door, std::string term = "") {
    Send(MessageType::kAttach, EncodeAttach({25, 80, std::move(term)}));
    return NextOf(MessageType::kScreen, door).has_value();
  }

  // The next message, serving `door` meanwhile; nothing at the end of the
  // stream or after a generous wait.
  std::optional<Message> Next(Console* door) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      if (auto m = reader_.Next()) return m;
      if (door != nullptr) door->ReadKey();
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      reader_.Append(std::string_view(buffer, static_cast<size_t>(n)));
    }
    return std::nullopt;
  }

  // The next message of `type`, applying screen messages to image().
  std::optional<Message> NextOf(MessageType type, Console* door) {
    while (std::optional<Message> m = Next(door)) {
      if (m->type == MessageType::kScreen || m->type == MessageType::kChanges) {
        EXPECT_TRUE(ApplyScreenMessage(*m, image_));
      }
      if (m->type == type) return m;
    }
    return std::nullopt;
  }

  const ScreenImage& image() const { return image_; }

 private:
  int fd_;
  MessageReader reader_;
  ScreenImage image_;
};

// A monotonic clock that the test moves by hand, safe to read from the
// console's shell relay thread.
class SteppedClock : public Clock {
 public:
  LocalTime Now() const override { return {}; }
  std::chrono::milliseconds UntilSecondAfter(const LocalTime&,
                                             int32_t) const override {
    return 1s;
  }
  std::chrono::milliseconds Monotonic() const override {
    return std::chrono::milliseconds(ms_.load());
  }
  bool Wait(std::span<const int>, std::chrono::milliseconds) override {
    return false;
  }
  void Advance(std::chrono::milliseconds by) { ms_ += by.count(); }

 private:
  std::atomic<int64_t> ms_{1000000};
};

// The first key the door reads within a second ("" when none comes).
std::string FirstKey(Console& door) {
  std::string key;
  for (int i = 0; i < 2000 && key.empty(); ++i) {
    key = door.ReadKey();
    usleep(500);
  }
  return key;
}

// Whether the shell's terminal has been hung up, waiting up to `wait` for it.
bool HungUp(int tty, std::chrono::milliseconds wait) {
  pollfd p{tty, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(wait.count())) == 1 &&
         (p.revents & POLLHUP) != 0;
}

class SocketConsoleTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_ / "node1.sock";

  LocalScreen StatusScreen() {
    LocalScreen screen;
    screen.Write("\x1b[1;1HEnter Your Telephone Number");
    screen.SetWindow(1, 25);
    screen.SetCursor(24, 1);
    screen.Print("1 (38400) JOHN Q PUBLIC");
    screen.SetWindow(1, 23);
    screen.SetCursor(10, 30);
    return screen;
  }
};

TEST_F(SocketConsoleTest, AttachSeesTheWholeScreenThenItsChanges) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  LocalScreen screen = StatusScreen();
  door->Present(screen);

  TestClient client(path_);
  ASSERT_TRUE(client.connected());
  std::optional<Message> hello = client.NextOf(MessageType::kHello, door.get());
  ASSERT_TRUE(hello);
  EXPECT_EQ(DecodeHello(hello->payload)->status_rows.substr(0, 23),
            "1 (38400) JOHN Q PUBLIC");
  ASSERT_TRUE(client.Attach(door.get()));
  EXPECT_EQ(client.image(), ImageOf(screen));
  EXPECT_EQ(client.image().cursor_row, 10);

  screen.Write("\x1b[10;30H555");
  screen.Bell();
  door->Present(screen);
  ASSERT_TRUE(client.NextOf(MessageType::kChanges, door.get()));
  EXPECT_EQ(client.image(), ImageOf(screen));
  EXPECT_EQ(client.image().RowText(10).substr(29, 3), "555");
}

TEST_F(SocketConsoleTest, ShowsNothingWhileNobodyIsAttached) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  EXPECT_TRUE(door->ShowsNothing());
  {
    TestClient client(path_);
    ASSERT_TRUE(client.NextOf(MessageType::kHello, door.get()));
    EXPECT_TRUE(door->ShowsNothing());  // a listing sees no screen
    ASSERT_TRUE(client.Attach(door.get()));
    EXPECT_FALSE(door->ShowsNothing());
  }
  for (int i = 0; i < 2000 && !door->ShowsNothing(); ++i) {
    door->ReadKey();  // serves it: the client has gone
    usleep(500);
  }
  EXPECT_TRUE(door->ShowsNothing());
}

TEST_F(SocketConsoleTest, KeysArriveInOrderAsPcKeyTexts) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  client.Send(MessageType::kKey, std::string("\0H", 2));
  client.Send(MessageType::kKey, "5");
  client.Send(MessageType::kKey, std::string("\0D", 2));
  std::vector<std::string> keys;
  for (int i = 0; i < 2000 && keys.size() < 3; ++i) {
    std::string key = door->ReadKey();
    if (!key.empty()) keys.push_back(key);
    if (key.empty()) usleep(1000);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{std::string("\0H", 2), "5",
                                            std::string("\0D", 2)}));
}

// Bringing the screen up to date serves the connection and so takes in a
// key that has arrived: the console says so, since its descriptor no longer
// shows it, and a wait that slept on the descriptor would leave it there.
TEST_F(SocketConsoleTest, AKeyTakenInWhilePresentingIsReportedWaiting) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  EXPECT_FALSE(door->KeyWaiting());
  client.Send(MessageType::kKey, "5");
  const LocalScreen screen = StatusScreen();
  for (int i = 0; i < 2000 && !door->KeyWaiting(); ++i) {
    door->Present(screen);
    if (!door->KeyWaiting()) usleep(1000);
  }
  ASSERT_TRUE(door->KeyWaiting());
  EXPECT_EQ(door->ReadKey(), "5");
  EXPECT_FALSE(door->KeyWaiting());
}

TEST_F(SocketConsoleTest, KeysFromAConnectionThatHasNotAttachedAreIgnored) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient lister(path_);
  ASSERT_TRUE(lister.NextOf(MessageType::kHello, door.get()));
  lister.Send(MessageType::kKey, std::string("\0B", 2));  // F8 would drop
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(door->ReadKey(), "");
    usleep(1000);
  }
}

TEST_F(SocketConsoleTest, SocketIsOnlyForTheDoorsUser) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(SocketConsoleTest, ConnectionFromAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  // Open the way past the file's mode so that the door's own check is what
  // stands between the other user and the console.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    TestClient other(path_);
    if (!other.connected()) _exit(4);
    other.Send(MessageType::kAttach, EncodeSize(25, 80));
    other.Send(MessageType::kKey, std::string("\0B", 2));
    std::optional<Message> m = other.Next(nullptr);
    if (!m || m->type != MessageType::kGoodbye ||
        m->payload.find("another user") == std::string::npos) {
      _exit(1);
    }
    _exit(other.Next(nullptr) ? 2 : 0);  // then the door hangs up
  }
  int status = 0;
  for (;;) {
    EXPECT_EQ(door->ReadKey(), "");
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    usleep(1000);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SocketConsoleTest, StaleSocketOfADeadDoorIsReplaced) {
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);  // the door died: its socket file stays
  }
  EXPECT_EQ(ProbeConsoleSocket(path_), ConsoleSocketState::kStale);
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  EXPECT_TRUE(client.Attach(door.get()));
}

TEST_F(SocketConsoleTest, LiveSocketOrOtherFileIsNotTaken) {
  std::unique_ptr<Console> first = SocketConsole(path_);
  ASSERT_TRUE(first);
  EXPECT_EQ(ProbeConsoleSocket(path_), ConsoleSocketState::kLive);
  EXPECT_FALSE(SocketConsole(path_));
  TestClient client(path_);
  EXPECT_TRUE(client.Attach(first.get()));

  dir_.Write("notes.txt", "keep me");
  EXPECT_EQ(ProbeConsoleSocket(dir_ / "notes.txt"),
            ConsoleSocketState::kNotSocket);
  EXPECT_FALSE(SocketConsole(dir_ / "notes.txt"));
  EXPECT_EQ(dir_.Read("notes.txt"), "keep me");
  EXPECT_FALSE(SocketConsole(dir_ / "no-such-dir/node.sock"));
}

TEST_F(SocketConsoleTest, NewAttachReplacesTheTerminalAttachedBefore) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  LocalScreen screen = StatusScreen();
  door->Present(screen);
  TestClient first(path_);
  ASSERT_TRUE(first.Attach(door.get()));

  TestClient second(path_);
  std::optional<Message> hello = second.NextOf(MessageType::kHello, door.get());
  ASSERT_TRUE(hello);
  EXPECT_TRUE(DecodeHello(hello->payload)->attached);
  ASSERT_TRUE(second.Attach(door.get()));
  EXPECT_EQ(second.image(), ImageOf(screen));
  std::optional<Message> bye = first.NextOf(MessageType::kGoodbye, door.get());
  ASSERT_TRUE(bye);
  EXPECT_NE(bye->payload.find("Another terminal"), std::string::npos);

  second.Send(MessageType::kKey, "7");
  EXPECT_EQ(FirstKey(*door), "7");
}

TEST_F(SocketConsoleTest, ClientThatReadsNothingNeverHoldsTheDoor) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  // Far more than the socket holds: each frame changes every cell.
  LocalScreen screen;
  for (int i = 0; i < 3000; ++i) {
    screen.SetColour(i % 16, (i / 16) % 8);
    screen.ClearAll();
    screen.Write("frame " + std::to_string(i));
    door->Present(screen);
  }
  // Once the client reads again it catches up with the latest screen.
  const ScreenImage last = ImageOf(screen);
  for (int i = 0; i < 100000 && client.image() != last; ++i) {
    if (!client.NextOf(MessageType::kChanges, door.get())) break;
  }
  EXPECT_EQ(client.image(), last);
}

TEST_F(SocketConsoleTest, ShellRunsOnAPseudoTerminalRelayedToTheClient) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  EXPECT_EQ(door->Suspend(), -1);  // nobody to run a shell for
  door->Resume();

  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  const int tty = door->Suspend();
  ASSERT_GE(tty, 0);
  EXPECT_TRUE(isatty(tty));
  EXPECT_EQ(door->WaitFd(), -1);
  ASSERT_TRUE(client.NextOf(MessageType::kShellStart, nullptr));

  ASSERT_EQ(write(tty, "$ ", 2), 2);
  std::optional<Message> out =
      client.NextOf(MessageType::kShellOutput, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->payload, "$ ");

  client.Send(MessageType::kShellInput, "ls\r");
  std::string typed;
  pollfd p{tty, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  char buffer[64];
  const ssize_t n = read(tty, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  typed.assign(buffer, static_cast<size_t>(n));
  EXPECT_EQ(typed, "ls\n");  // the terminal's line discipline at work

  door->Resume();
  EXPECT_TRUE(client.NextOf(MessageType::kShellEnd, door.get()));
  EXPECT_TRUE(client.NextOf(MessageType::kScreen, door.get()));
  EXPECT_GE(door->WaitFd(), 0);
}

TEST_F(SocketConsoleTest, ShellGetsTheAttachedTerminalsType) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get(), "xterm-256color"));
  ASSERT_GE(door->Suspend(), 0);
  EXPECT_EQ(door->ShellTerm(), "xterm-256color");
  door->Resume();
}

TEST_F(SocketConsoleTest, NewAttachDuringTheShellIsGreetedAndTakesOver) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  LocalScreen screen = StatusScreen();
  door->Present(screen);
  TestClient first(path_);
  ASSERT_TRUE(first.Attach(door.get()));
  const int tty = door->Suspend();
  ASSERT_GE(tty, 0);
  ASSERT_TRUE(first.NextOf(MessageType::kShellStart, nullptr));

  // The door's main flow is waiting for the shell: only the relay serves.
  TestClient second(path_);
  std::optional<Message> hello = second.NextOf(MessageType::kHello, nullptr);
  ASSERT_TRUE(hello);
  EXPECT_TRUE(DecodeHello(hello->payload)->attached);
  ASSERT_TRUE(second.Attach(nullptr));
  EXPECT_EQ(second.image(), ImageOf(screen));
  std::optional<Message> bye = first.NextOf(MessageType::kGoodbye, nullptr);
  ASSERT_TRUE(bye);
  EXPECT_NE(bye->payload.find("the shell was ended"), std::string::npos);
  EXPECT_TRUE(HungUp(tty, 5s));  // the old terminal's shell ends

  door->Resume();
  second.Send(MessageType::kKey, "7");
  EXPECT_EQ(FirstKey(*door), "7");
}

TEST_F(SocketConsoleTest, SilentClientDuringTheShellIsDroppedAfterTheLimit) {
  SteppedClock clock;
  std::unique_ptr<Console> door = SocketConsole(path_, clock);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  const int tty = door->Suspend();
  ASSERT_GE(tty, 0);
  ASSERT_TRUE(client.NextOf(MessageType::kShellStart, nullptr));

  // A terminal that answers the pings stays, however quiet the shell.
  for (int i = 0; i < 12; ++i) {
    clock.Advance(kPingInterval);
    ASSERT_TRUE(client.NextOf(MessageType::kPing, nullptr)) << i;
    client.Send(MessageType::kPong, "");
  }
  EXPECT_FALSE(HungUp(tty, 600ms));

  // Stopped: it answers nothing. Just short of the limit it is kept ...
  clock.Advance(kStallLimit - 1s);
  EXPECT_FALSE(HungUp(tty, 600ms));
  // ... and past it it is dropped, and the shell with it.
  clock.Advance(2s);
  EXPECT_TRUE(HungUp(tty, 5s));
  std::optional<Message> bye = client.NextOf(MessageType::kGoodbye, nullptr);
  ASSERT_TRUE(bye);
  EXPECT_NE(bye->payload.find("answered nothing"), std::string::npos);
  door->Resume();
  EXPECT_GE(door->WaitFd(), 0);
}

TEST_F(SocketConsoleTest, DoorsEndTellsTheClientAndRemovesTheSocket) {
  std::unique_ptr<Console> door = SocketConsole(path_);
  ASSERT_TRUE(door);
  TestClient client(path_);
  ASSERT_TRUE(client.Attach(door.get()));
  door.reset();
  std::optional<Message> bye = client.NextOf(MessageType::kGoodbye, nullptr);
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->payload, "The door has ended.");
  EXPECT_FALSE(client.Next(nullptr));
  EXPECT_FALSE(dir_.Exists("node1.sock"));
}

}  // namespace
}  // namespace qorvetta
