/*
 * Drives a StdioPort over real pipes and pseudo-terminals, then opens the FOSSIL backend in a
 * child process. The fixture holds both ends of a pipe for each direction, so a test plays the
 * caller by typing into one, reading from the other or closing an end. The terminal tests use a
 * pty because raw mode applies only when the input is a terminal. The FOSSIL test replaces
 * standard input and output, which would disturb the test runner itself, so the child reports
 * through its exit status.
 */
#include "serial/stdio_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/environment.h"
#include "serial/com.h"
#include "serial/hangup_signals.h"
#include "tests/fixtures/test_fds.h"

namespace qorvetta {
namespace {

// The connection as the BBS hands it over: the caller's keys on a pipe to
// our input, our output on a pipe to the caller.
class StdioPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keys_), 0);
    ASSERT_EQ(pipe(screen_), 0);
  }
  void TearDown() override {
    for (int fd : {keys_[0], keys_[1], screen_[0], screen_[1]}) {
      if (fd >= 0) close(fd);
    }
    ClearHangupSeen();
  }
  // Takes the array slot by reference so that TearDown sees the -1 and does not close the number
  // again.
  void CloseFd(int& fd) {
    close(fd);
    fd = -1;
  }

  int keys_[2] = {-1, -1};    // [1] the caller types, [0] the door reads
  int screen_[2] = {-1, -1};  // [1] the door writes, [0] the caller reads
};

TEST_F(StdioPortTest, UsableOnlyWithAReadableInputAndAWritableOutput) {
  EXPECT_TRUE(StdioPort::Usable(keys_[0], screen_[1]));
  EXPECT_FALSE(StdioPort::Usable(keys_[1], screen_[1]));
  EXPECT_FALSE(StdioPort::Usable(keys_[0], screen_[0]));
  // Gives a number that was valid a moment ago and is now closed, so F_GETFL fails on it.
  int closed = dup(keys_[0]);
  close(closed);
  EXPECT_FALSE(StdioPort::Usable(closed, screen_[1]));
  EXPECT_FALSE(StdioPort::Usable(keys_[0], closed));
}

TEST_F(StdioPortTest, BytesPassUnchangedAndInOrderBothWays) {
  StdioPort port(keys_[0], screen_[1]);
  // The two added bytes are XON and XOFF, which a line with software flow control would swallow;
  // here they must pass as data.
  std::string bytes = AllDataBytes() + "\x11\x13";
  WriteToFd(keys_[1], bytes);
  EXPECT_EQ(ReceiveFromPort(port, bytes.size()), bytes);
  EXPECT_EQ(port.ReceiveByte(), -1);
  EXPECT_EQ(port.Send(bytes), bytes.size());
  EXPECT_EQ(ReadFromFd(screen_[0], bytes.size()), bytes);
  EXPECT_TRUE(port.CarrierDetect());
}

TEST_F(StdioPortTest, LongTextWaitsForTheSlowCallerAndArrivesWhole) {
  StdioPort port(keys_[0], screen_[1]);
  // More than a pipe holds by default, so the non-blocking writes fill it and Send must wait for
  // the reader.
  std::string text = LongText(512 * 1024);
  std::string got;
  std::thread caller([&] { got = ReadFromFd(screen_[0], text.size()); });
  EXPECT_EQ(port.Send(text), text.size());
  caller.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
}

TEST_F(StdioPortTest, PurgeDropsOnlyWhatIsWaiting) {
  StdioPort port(keys_[0], screen_[1]);
  WriteToFd(keys_[1], "abc");
  EXPECT_EQ(port.ReceiveByte(), 'a');
  port.PurgeInput();
  EXPECT_EQ(port.ReceiveByte(), -1);
  WriteToFd(keys_[1], "d");
  EXPECT_EQ(port.ReceiveByte(), 'd');
}

TEST_F(StdioPortTest, EndOfInputIsCarrierLossAfterTheKeysBeforeIt) {
  StdioPort port(keys_[0], screen_[1]);
  WriteToFd(keys_[1], "ab");
  CloseFd(keys_[1]);
  // This check may read ahead to find the end, yet "a" and "b" must still count as waiting keys.
  EXPECT_TRUE(port.CarrierDetect());
  EXPECT_EQ(port.ReceiveByte(), 'a');
  EXPECT_EQ(port.ReceiveByte(), 'b');
  EXPECT_FALSE(port.CarrierDetect());
  EXPECT_EQ(port.ReceiveByte(), -1);
  // The output pipe still has its reader. Send gives up because its check is CarrierDetect, which
  // the ended input has made false.
  EXPECT_EQ(port.Send("x"), 0u);
}

TEST_F(StdioPortTest, ClosedOutputIsCarrierLossNotAFatalSignal) {
  // Writing to a pipe without a reader raises SIGPIPE, which kills the process unless it is
  // handled first.
  InstallHangupSignals();
  StdioPort port(keys_[0], screen_[1]);
  CloseFd(screen_[0]);
  EXPECT_EQ(port.Send("hello"), 0u);
  EXPECT_FALSE(port.CarrierDetect());
}

TEST_F(StdioPortTest, SendThatMakesNoProgressGivesUp) {
  StdioPort port(keys_[0], screen_[1]);
  // Nobody reads until Send returns, so with no patience at all it stops once the pipe is full.
  port.set_send_stall_limit(std::chrono::milliseconds(0));
  std::string text = LongText(1024 * 1024);
  size_t sent = port.Send(text);
  EXPECT_GT(sent, 0u);
  EXPECT_LT(sent, text.size());
  // The count must be exact: the caller finds precisely the first `sent` bytes of the text.
  EXPECT_TRUE(ReadFromFd(screen_[0], sent) == text.substr(0, sent));
}

TEST_F(StdioPortTest, CloseLeavesDescriptorsOpenWithTheirFlags) {
  int keys_flags = fcntl(keys_[0], F_GETFL);
  int screen_flags = fcntl(screen_[1], F_GETFL);
  {
    StdioPort port(keys_[0], screen_[1]);
    EXPECT_NE(fcntl(keys_[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(screen_[1], F_GETFL) & O_NONBLOCK, 0);
  }
  // O_NONBLOCK belongs to the open file, not to the descriptor number, so leaving it set would
  // also change reads and writes by whoever shares the file.
  EXPECT_EQ(fcntl(keys_[0], F_GETFL), keys_flags);
  EXPECT_EQ(fcntl(screen_[1], F_GETFL), screen_flags);
  // Still open and still working.
  WriteToFd(keys_[1], "k");
  EXPECT_EQ(ReadFromFd(keys_[0], 1), "k");
  WriteToFd(screen_[1], "s");
  EXPECT_EQ(ReadFromFd(screen_[0], 1), "s");
}

TEST(StdioTerminalTest, TerminalInputIsRawWhileOpenAndPutBackAfter) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  // The terminal must start in line mode, or finding ICANON off later would prove nothing.
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  {
    StdioPort port(slave, slave);
    termios held{};
    ASSERT_EQ(tcgetattr(slave, &held), 0);
    EXPECT_EQ(held.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(held.c_oflag & OPOST, 0u);

    WriteToFd(master, "1\r");
    EXPECT_EQ(ReceiveFromPort(port, 2), "1\r");
    // With output processing on, a terminal usually turns LF into CR LF, and the caller would read
    // "ok\r\r" as the first four bytes.
    EXPECT_EQ(port.Send("ok\r\n"), 4u);
    EXPECT_EQ(ReadFromFd(master, 4), "ok\r\n");

    // Closing the master hangs up the slave. The slave stays open until the port is gone, since
    // the destructor still puts settings back on it.
    close(master);
    EXPECT_FALSE(port.CarrierDetect());
  }
  close(slave);
}

TEST(StdioTerminalTest, RestoresTheTerminalItFound) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  { StdioPort port(slave, slave); }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  ExpectSameSettings(before, after);
  close(master);
  close(slave);
}

// The real FOSSIL driver works on the process's own standard input and
// output, so it is tried in a child with pipes (or nothing) put there.
int FossilStatusInChild(bool close_input) {
  pid_t pid = fork();
  if (pid == 0) {
    int keys[2], screen[2];
    // _exit skips the exit handlers and buffered output copied from the parent. Status 100 marks a
    // failed setup, apart from the results 1 to 3.
    if (pipe(keys) != 0 || pipe(screen) != 0) _exit(100);
    dup2(keys[0], STDIN_FILENO);
    dup2(screen[1], STDOUT_FILENO);
    // Only the standard input number goes; the pipe itself stays open under keys[0].
    if (close_input) close(STDIN_FILENO);
    MapEnvironment env;
    std::unique_ptr<PortOpener> opener = RealPortOpener(env);
    Com com(*opener);
    const uint16_t status = com.ComOpen(ComBackend::kFossil, 1);
    bool consistent = com.is_open() == (status == 0x1954);
    // 1 means the signature came back, 2 that it did not, and 3 that is_open() disagreed with the
    // status.
    _exit(consistent ? (status == 0x1954 ? 1 : 2) : 3);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child killed by a signal gives -1, which matches none of the expected results.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

TEST(FossilOpenTest, SignatureOnlyWhenStandardInputAndOutputAreOpen) {
  EXPECT_EQ(FossilStatusInChild(false), 1);
  EXPECT_EQ(FossilStatusInChild(true), 2);
}

}  // namespace
}  // namespace qorvetta
