#include "serial/output_drain.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "tests/fixtures/test_fds.h"

namespace qorvetta {
namespace {

using namespace std::chrono_literals;

// Far longer than any of these waits may take: a wait that returns shows it
// ended for its own reason, not for the limit.
constexpr std::chrono::milliseconds kNoLimit = 60s;

int Unread(int fd) {
  int count = -1;
  ioctl(fd, FIONREAD, &count);
  return count;
}

// What the writing side of a pipe or socket still holds for its reader.
int Untaken(int fd, bool socket) {
  int count = -1;
  ioctl(fd, socket ? SIOCOUTQ : FIONREAD, &count);
  return count;
}

struct Pair {
  int reader = -1;
  int writer = -1;
  ~Pair() {
    if (reader >= 0) close(reader);
    if (writer >= 0) close(writer);
  }
};

Pair MakePipe() {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  return {fds[0], fds[1]};
}

Pair MakeSocketPair() {
  int fds[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  return {fds[1], fds[0]};
}

TEST(DrainOutputTest, WaitsUntilTheOtherSideHasReadEverything) {
  for (bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    Pair pair = socket ? MakeSocketPair() : MakePipe();
    const std::string goodbye(300, 'g');
    WriteToFd(pair.writer, goodbye);
    // A slow relay: a little at a time.
    std::thread relay([&] {
      for (size_t got = 0; got < goodbye.size();) {
        std::this_thread::sleep_for(5ms);
        got +=
            ReadFromFd(pair.reader, std::min<size_t>(40, goodbye.size() - got))
                .size();
      }
    });
    DrainOutput(pair.writer, kNoLimit);
    EXPECT_EQ(Untaken(pair.writer, socket), 0);
    relay.join();
    EXPECT_EQ(Unread(pair.reader), 0);
  }
}

TEST(DrainOutputTest, GivesUpAtTheLimitWhenNobodyReads) {
  Pair pair = MakePipe();
  WriteToFd(pair.writer, "never read");
  DrainOutput(pair.writer, 30ms);
  EXPECT_EQ(Unread(pair.reader), 10);
}

TEST(DrainOutputTest, EndsAtOnceWhenTheOtherSideIsGoneOrNothingCanWait) {
  {
    Pair pair = MakePipe();
    WriteToFd(pair.writer, "lost");
    close(pair.reader);
    pair.reader = -1;
    DrainOutput(pair.writer, kNoLimit);
  }
  {
    Pair pair = MakeSocketPair();
    WriteToFd(pair.writer, "lost");
    close(pair.reader);
    pair.reader = -1;
    DrainOutput(pair.writer, kNoLimit);
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  WriteToFd(fileno(file), "a file");
  DrainOutput(fileno(file), kNoLimit);
  std::fclose(file);
  const int null_device = open("/dev/null", O_WRONLY);
  DrainOutput(null_device, kNoLimit);
  close(null_device);
}

TEST(UntakenOutputTest, CountsWhatTheOtherSideHasNotTakenYet) {
  for (bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    Pair pair = socket ? MakeSocketPair() : MakePipe();
    EXPECT_EQ(UntakenOutput(pair.writer), 0u);
    WriteToFd(pair.writer, "prompt");
    EXPECT_GT(UntakenOutput(pair.writer), 0u);
    EXPECT_EQ(ReadFromFd(pair.reader, 3), "pro");
    EXPECT_GT(UntakenOutput(pair.writer), 0u);
    EXPECT_EQ(ReadFromFd(pair.reader, 3), "mpt");
    EXPECT_EQ(UntakenOutput(pair.writer), 0u);
  }
  // Taken as written: a pseudo-terminal's slave, a file.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  WriteToFd(slave, "prompt");
  EXPECT_EQ(UntakenOutput(slave), 0u);
  close(master);
  close(slave);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  WriteToFd(fileno(file), "a file");
  EXPECT_EQ(UntakenOutput(fileno(file)), 0u);
  std::fclose(file);
}

// TCP's word that the bytes arrived is its acknowledgement, which comes
// before the other side's program reads them.
TEST(UntakenOutputTest, ATcpConnectionHasTakenWhatThePeerAcknowledged) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length),
            0);
  const int door = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(door, reinterpret_cast<sockaddr*>(&addr), length), 0);
  const int caller = accept(listener, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  WriteToFd(door, "prompt");
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (UntakenOutput(door) != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(UntakenOutput(door), 0u);
  EXPECT_EQ(Unread(caller), 6);
  close(caller);
  close(door);
  close(listener);
}

// A pseudo-terminal's slave cannot see what its master has not read: it gets
// a short grace, and none once the master is closed.
TEST(DrainOutputTest, PseudoTerminalGetsAShortGrace) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  WriteToFd(slave, "goodbye");
  DrainOutput(slave, kNoLimit);
  EXPECT_EQ(ReadFromFd(master, 7), "goodbye");
  close(master);
  DrainOutput(slave, kNoLimit);
  close(slave);
}

}  // namespace
}  // namespace qorvetta
