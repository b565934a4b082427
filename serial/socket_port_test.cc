/*
 * Runs a SocketPort on one end of a real connection while the test plays the caller on the other,
 * so the kernel's own buffering, end of file and errors are what the port meets. The fixture makes
 * a new Unix stream pair for each test and closes it afterwards, because the port never closes its
 * descriptor. Bytes written to fds_[1] come out of the port on fds_[0], and the other way round.
 * The reset test makes its own TCP connection.
 */
#include "serial/socket_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "serial/hangup_signals.h"
#include "tests/fixtures/test_fds.h"

namespace qorvetta {
namespace {

// The connection as a BBS hands it over: [0] the door's descriptor, [1] the
// caller's end.
class SocketPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
  }
  void TearDown() override {
    for (int fd : fds_) {
      // Skips an end that CallerHangsUp closed: its number may belong to another descriptor by
      // now.
      if (fd >= 0) close(fd);
    }
    // The mark a raised SIGHUP leaves would otherwise read as carrier loss in a later test.
    ClearHangupSeen();
  }
  void CallerHangsUp() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(SocketPortTest, UsableOnlyForAConnectedStreamSocket) {
  EXPECT_TRUE(SocketPort::Usable(fds_[0]));
  EXPECT_EQ(SocketPort::Problem(fds_[0]), std::nullopt);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_FALSE(SocketPort::Usable(p[0]));
  EXPECT_EQ(SocketPort::Problem(p[0]), "not a socket");
  close(p[0]);
  close(p[1]);
  EXPECT_EQ(SocketPort::Problem(p[0]), "no descriptor of that number is open");
  EXPECT_EQ(SocketPort::Problem(-1), "no descriptor of that number is open");
  // Passes the checks for a socket and a stream, so getpeername is what refuses it, and the reason
  // is strerror's text.
  int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(SocketPort::Problem(unconnected),
            "Transport endpoint is not connected");
  close(unconnected);
  int d[2];
  // This pair has a peer, so only its type can rule it out.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, d), 0);
  EXPECT_EQ(SocketPort::Problem(d[0]), "not a stream socket");
  close(d[0]);
  close(d[1]);
}

TEST_F(SocketPortTest, BytesPassUnchangedBothWaysAndReadingNeverBlocks) {
  SocketPort port(fds_[0]);
  // The caller is connected but silent: a blocking read would hang the test here.
  EXPECT_EQ(port.ReceiveByte(), -1);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  WriteToFd(fds_[1], all);
  EXPECT_EQ(ReceiveFromPort(port, all.size()), all);
  EXPECT_EQ(port.ReceiveByte(), -1);
  EXPECT_EQ(port.Send(all), all.size());
  EXPECT_EQ(ReadFromFd(fds_[1], all.size()), all);
  EXPECT_TRUE(port.CarrierDetect());
}

TEST_F(SocketPortTest, MoreThanTheRingHoldsArrivesInOrder) {
  SocketPort port(fds_[0]);
  const std::string text = LongText(10000);
  // Writes from its own thread so that sending and receiving overlap, and a full socket buffer
  // cannot stall the test.
  std::thread caller([&] { WriteToFd(fds_[1], text); });
  const std::string got = ReceiveFromPort(port, text.size());
  caller.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
}

TEST_F(SocketPortTest, LongTextWaitsForTheSlowCallerAndArrivesWhole) {
  SocketPort port(fds_[0]);
  // A megabyte is more than a socket buffer normally takes, so Send has to wait for the reader to
  // make room.
  const std::string text = LongText(1024 * 1024);
  std::string got;
  std::thread caller([&] { got = ReadFromFd(fds_[1], text.size()); });
  EXPECT_EQ(port.Send(text), text.size());
  caller.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
}

TEST_F(SocketPortTest, PurgeDropsWhatIsWaiting) {
  SocketPort port(fds_[0]);
  WriteToFd(fds_[1], "abc");
  EXPECT_EQ(ReceiveFromPort(port, 1), "a");
  // Reading "a" can bring "b" and "c" into the port's own buffer, so the purge has to empty that
  // as well as the socket.
  port.PurgeInput();
  EXPECT_EQ(port.ReceiveByte(), -1);
  WriteToFd(fds_[1], "d");
  EXPECT_EQ(ReceiveFromPort(port, 1), "d");
}

TEST_F(SocketPortTest, WaitingCountsEveryByteReceivedAndDiscardTakesSoMany) {
  SocketPort port(fds_[0]);
  WriteToFd(fds_[1], "abc");
  EXPECT_EQ(port.Waiting(), 3u);
  EXPECT_EQ(ReceiveFromPort(port, 1), "a");  // b and c read ahead now
  WriteToFd(fds_[1], "de");
  // Two bytes read ahead (b, c) and two still in the socket (d, e). Discard(3) then crosses from
  // one to the other, taking b, c and d.
  EXPECT_EQ(port.Waiting(), 4u);
  port.Discard(3);
  EXPECT_EQ(ReceiveFromPort(port, 1), "e");
  EXPECT_EQ(port.Waiting(), 0u);
}

TEST_F(SocketPortTest, KeysTypedBeforeTheCloseAreReadThenTheCarrierGoes) {
  SocketPort port(fds_[0]);
  WriteToFd(fds_[1], "5");
  CallerHangsUp();
  // The hang-up is already there, but the unread "5" holds the carrier up. Once it is taken, the
  // next check finds the end.
  EXPECT_TRUE(port.CarrierDetect());
  EXPECT_EQ(port.ReceiveByte(), '5');
  EXPECT_FALSE(port.CarrierDetect());
  EXPECT_EQ(port.ReceiveByte(), -1);
}

TEST_F(SocketPortTest, SendAfterTheCloseFailsWithoutASignal) {
  SocketPort port(fds_[0]);
  CallerHangsUp();
  EXPECT_LT(port.Send("hello"), 5u);
  EXPECT_FALSE(port.CarrierDetect());
  EXPECT_FALSE(HangupSeen());  // EPIPE, not SIGPIPE
}

TEST_F(SocketPortTest, AResetConnectionIsCarrierLoss) {
  SocketPort port(fds_[0]);
  // A TCP connection over the loopback, reset by the caller (SO_LINGER 0).
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  // The address was bound with port 0, so the kernel chose a free one; connect needs the number
  // read back here.
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  ASSERT_EQ(listen(listener, 1), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  // The kernel completes the connection into the listen queue, so one thread can connect first and
  // accept afterwards.
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
            0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  close(listener);
  SocketPort tcp(door);
  EXPECT_TRUE(SocketPort::Usable(door));
  EXPECT_TRUE(tcp.CarrierDetect());
  linger l{1, 0};
  setsockopt(caller, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(caller);
  pollfd p{door, POLLIN, 0};
  // Waits until the reset has reached the door's end, as the next check does not wait for it.
  ASSERT_EQ(poll(&p, 1, kTestWaitMs), 1);
  EXPECT_FALSE(tcp.CarrierDetect());
  EXPECT_EQ(tcp.Send("x"), 0u);
  close(door);
}

TEST_F(SocketPortTest, ClosingThePortLeavesTheDescriptorAsFound) {
  const int flags = fcntl(fds_[0], F_GETFL);
  {
    SocketPort port(fds_[0]);
    WriteToFd(fds_[1], "a");
    EXPECT_EQ(ReceiveFromPort(port, 1), "a");
    EXPECT_EQ(port.Send("b"), 1u);
  }
  EXPECT_EQ(fcntl(fds_[0], F_GETFL), flags);
  // A line reset opens the same connection again.
  SocketPort again(fds_[0]);
  WriteToFd(fds_[1], "c");
  EXPECT_EQ(ReceiveFromPort(again, 1), "c");
  // Sent by the first port and still queued for the caller: destroying that port neither closed
  // the connection nor lost its output.
  EXPECT_EQ(ReadFromFd(fds_[1], 1), "b");
}

TEST_F(SocketPortTest, HangupSignalIsCarrierLoss) {
  SocketPort port(fds_[0]);
  // Must come before raise, since SIGHUP ends the process by default. The socket stays connected,
  // so the signal alone drops the carrier.
  InstallHangupSignals();
  raise(SIGHUP);
  EXPECT_FALSE(port.CarrierDetect());
  EXPECT_EQ(port.Send("x"), 0u);
}

}  // namespace
}  // namespace qorvetta
