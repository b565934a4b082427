/*
 * Checks which way to the caller is chosen from the drop file's marker, LINTEL_SOCKET, "/FD" and
 * the port number, and that the opened line carries bytes. The harness's fake line counts its
 * opens, so a count of 0 shows that a socket was used in its place. Socket tests run over a real
 * socket pair whose far end plays the caller. The last test needs no session: it asks from the
 * command line and files alone whether the console may have standard I/O.
 */
#include "kit/door_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/fault.h"
#include "tests/fakes/session_harness.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// What the caller's end of a socket has received, waiting for `count` bytes.
std::string ReadPeer(int fd, size_t count) {
  // Each wait lasts at most 10 seconds, and a timeout, an error or a closed end returns what came
  // so far, so a missing byte fails the comparison and does not hang the test. More than `count`
  // bytes may come back if they were already waiting, which also shows up unwanted output.
  std::string got;
  char buf[256];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

class DoorLineTest : public ::testing::Test {
 protected:
  // The harness connects its caller over the fake line. That line is closed and its count cleared,
  // so that a test sees only the opens it makes itself.
  DoorLineTest() {
    h_.ConnectCaller();
    h_.s.line.com.ComClose();
    h_.line().opens = 0;
  }
  ~DoorLineTest() override {
    // The session lets go of the line before the descriptors under it are closed. Closing the line
    // does not close a socket, since a line reset must find it open again, so the fixture closes
    // both ends.
    h_.s.line.com.ComClose();
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  void MakeSocket() { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }

  SessionHarness h_;
  int fds_[2] = {-1, -1};  // [0] handed to the door, [1] the caller
};

TEST_F(DoorLineTest, PortLinesGoToTheBuiltInOrFossilDriver) {
  OpenDoorLine(h_.s);
  EXPECT_TRUE(h_.s.line.com.is_open());
  EXPECT_EQ(h_.ports.last_port, 1);
  EXPECT_FALSE(LineIsStandardIo(h_.s));

  // "/FD" alone changes the way; the caller record is the same as before. The second open goes
  // through the fake line too, which makes 2.
  h_.s.line.FossilMode = true;
  OpenDoorLine(h_.s);
  EXPECT_EQ(h_.s.line.FossilStatus, 0x1954);
  EXPECT_TRUE(LineIsStandardIo(h_.s));
  EXPECT_EQ(h_.line().opens, 2);
}

TEST_F(DoorLineTest, StdioMarkerIsTheFossilDriver) {
  h_.s.caller.Line = LineKind::kStdio;
  EXPECT_TRUE(LineIsStandardIo(h_.s));
  OpenDoorLine(h_.s);
  // No "/FD" was given: opening the line turned FossilMode on because of the marker.
  EXPECT_TRUE(h_.s.line.FossilMode);
  EXPECT_EQ(h_.s.line.FossilStatus, 0x1954);
  h_.s.line.com.ComSendString("hi");
  EXPECT_EQ(h_.line().TakeSent(), "hi");
}

TEST_F(DoorLineTest, MissingStandardIoShowsTheFossilMessageAndGoesOn) {
  h_.s.caller.Line = LineKind::kStdio;
  // An answer other than 1954h brings up the message, and OpenDoorLine then returns without a
  // fault.
  h_.ports.fossil_status = 0;
  OpenDoorLine(h_.s);
  EXPECT_FALSE(h_.s.line.com.is_open());
  EXPECT_EQ(h_.s.line.FossilStatus, 0);
  EXPECT_NE(
      h_.s.screens.local.RowText(10).find("Fossil driver not initialized!"),
      std::string::npos);
}

TEST_F(DoorLineTest, SocketFromTheDropFileCarriesTheCall) {
  MakeSocket();
  h_.s.caller.Line = LineKind::kSocket;
  h_.s.caller.LineSocket = fds_[0];
  h_.s.line.FossilMode = true;  // the drop file's socket wins over "/FD"
  OpenDoorLine(h_.s);
  EXPECT_FALSE(LineIsStandardIo(h_.s));
  EXPECT_EQ(h_.line().opens, 0);
  h_.s.line.com.ComSendString("hello");
  EXPECT_EQ(ReadPeer(fds_[1], 5), "hello");
  ASSERT_EQ(write(fds_[1], "7", 1), 1);
  // Waits on the descriptor the line itself offers for waiting, so the byte has arrived before it
  // is asked for.
  pollfd p{h_.s.line.com.WaitFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  EXPECT_EQ(h_.s.line.com.ComReceiveByte(), '7');
}

TEST_F(DoorLineTest, LintelSocketIsUsedForAPortLine) {
  // The caller record still describes a port. The variable is looked at before the port number, so
  // the socket is taken and the fake line stays unopened.
  MakeSocket();
  h_.env.Set("LINTEL_SOCKET", std::to_string(fds_[0]));
  OpenDoorLine(h_.s);
  EXPECT_EQ(h_.line().opens, 0);
  h_.s.line.com.ComSendString("x");
  EXPECT_EQ(ReadPeer(fds_[1], 1), "x");
}

TEST_F(DoorLineTest, TelnetSocketIsOfferedEchoOnceAcrossALineReset) {
  MakeSocket();
  h_.env.Set("LINTEL_SOCKET", std::to_string(fds_[0]));
  h_.env.Set("LINTEL_TELNET", "1");
  OpenDoorLine(h_.s);
  // Four telnet commands of three bytes: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY and DO
  // BINARY. The length must be given because of the zero bytes; without it the string would end
  // after 8.
  EXPECT_EQ(
      ReadPeer(fds_[1], 12),
      std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00", 12));
  h_.s.line.com.ComClose();
  ReopenDoorLine(h_.s);
  // 255 starts a command in telnet, so as data it has to go out twice. A second offer would have
  // arrived ahead of it.
  h_.s.line.com.ComSendString("\xff");
  // Only the doubled 255: no second offer, and the socket is still open.
  EXPECT_EQ(ReadPeer(fds_[1], 2), "\xff\xff");
  EXPECT_EQ(h_.s.line.com.ComNoCarrier(), 0);
}

TEST_F(DoorLineTest, ADescriptorThatIsNoSocketIsDeviceUnavailable) {
  // Both are valid numbers, so they are chosen as sockets and refused only when the descriptor is
  // looked at. Without "/FD" there is no other way to fall back on.
  for (const std::string fd : {"0", "987"}) {
    SCOPED_TRACE(fd);
    h_.env.Set("LINTEL_SOCKET", fd);
    try {
      OpenDoorLine(h_.s);
      FAIL() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kDeviceUnavailable);
    }
  }
}

TEST_F(DoorLineTest, FdStandsForASocketTheDoorDidNotInherit) {
  h_.s.caller.Line = LineKind::kSocket;
  h_.s.caller.LineSocket = 987;  // the BBS's own number, not ours
  // This changes the outcome only because 987 is no usable socket; with a usable one the drop
  // file's choice stands.
  h_.s.line.FossilMode = true;
  EXPECT_TRUE(LineIsStandardIo(h_.s));
  OpenDoorLine(h_.s);
  EXPECT_EQ(h_.s.line.FossilStatus, 0x1954);
  EXPECT_EQ(h_.line().opens, 1);
}

TEST_F(DoorLineTest, LintelSocketThatIsNoNumberIsIgnored) {
  // Text that is no number counts as no socket at all, so the choice falls through to the built-in
  // driver and no fault is raised.
  h_.env.Set("LINTEL_SOCKET", "five");
  OpenDoorLine(h_.s);
  EXPECT_EQ(h_.line().opens, 1);
}

TEST(ConsoleMayUseStandardIoTest, ReadsTheCommandLineAndTheDropFilesMarkers) {
  TempDir dir;
  MapEnvironment env;
  int configs = 0;
  // Writes a new configuration whose first line is the drop file's path and returns its own path,
  // which serves as the command line.
  auto config = [&](const std::string& drop_file) {
    const std::string name = "door" + std::to_string(++configs) + ".cfg";
    dir.Write(name, dir / drop_file + "\nBBS\nPat\nSysop\n");
    return dir / name;
  };
  dir.Write("DOOR.SYS", "COM0:STDIO\n38400\n");
  dir.Write("d2/DOOR.SYS", "COM1:\n38400\n");
  dir.Write("d3/DOOR32.SYS", "2\n0\n38400\n");
  dir.Write("d4/DOOR32.SYS", "2\n5\n38400\n");
  dir.Write("d5/DOOR.SYS", "COM0:STDIO\nLOCAL\n");
  dir.Write("USERINFO.DAT", "x\n");
  struct Case {
    std::string args;
    bool kept_off_stdio;  // the line is standard I/O, or "/FD"
  };
  // "/FD" is decided first and keeps the console off even for a port line. LOCAL, on the command
  // line or in the drop file, outweighs the STDIO marker. In DOOR32.SYS, handle 0 means standard
  // I/O, while handle 5 is a socket and leaves it free. With a missing file or an empty command
  // line the console may use it.
  const Case cases[] = {
      {config("DOOR.SYS"), true},      {config("DOOR.SYS") + " LOCAL", false},
      {config("USERINFO.DAT"), true},  // read beside its DOOR.SYS
      {config("d2/DOOR.SYS"), false},  {config("d2/DOOR.SYS") + " /FD", true},
      {config("d3/DOOR32.SYS"), true}, {config("d4/DOOR32.SYS"), false},
      {config("d5/DOOR.SYS"), false},  {config("missing/DOOR.SYS"), false},
      {dir / "nothing.cfg", false},    {"", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    EXPECT_EQ(!ConsoleMayUseStandardIo(ReadNodeSetUp(
                  k.args, env, LocalTime{2026, 12, 22, 10, 0, 0})),
              k.kept_off_stdio);
  }
}

}  // namespace
}  // namespace qorvetta
