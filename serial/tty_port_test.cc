/*
 * Tests the built-in driver against a real pseudo-terminal, with the test playing the caller on
 * the master side. Some tests take the port from the opener and check its bytes directly. Others
 * go through Com and check what a door sees: received bytes, the no-carrier answer and the pending
 * event. The fixture keeps its own slave descriptor open throughout, so the settings can be read
 * after the port has closed.
 */
#include "serial/tty_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "platform/environment.h"
#include "platform/fault.h"
#include "platform/terminal_restore.h"
#include "serial/com.h"
#include "tests/fixtures/test_fds.h"

namespace qorvetta {
namespace {

// A pseudo-terminal pair: the door's side is the slave, named to the
// built-in driver as port 1; the test plays the caller on the master.
class TtyPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    char name[256];
    ASSERT_EQ(ttyname_r(slave_, name, sizeof name), 0);
    path_ = name;
    env_.Set("LINTEL_COM1", path_);
    opener_ = RealPortOpener(env_);
    com_ = std::make_unique<Com>(*opener_);
  }
  void TearDown() override {
    // Com was built on a reference to the opener, so it goes first.
    com_.reset();
    opener_.reset();
    CloseMaster();
    close(slave_);
  }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    // The -1 lets a test hang up early: TearDown's second call then cannot close a descriptor
    // number that has since been reused.
    master_ = -1;
  }
  void Open() { com_->ComOpen(ComBackend::kBuiltIn, 1); }
  termios Settings() {
    // Terminal settings belong to the device, not to one descriptor, so this sees what the port
    // set through its own.
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  MapEnvironment env_;
  std::unique_ptr<PortOpener> opener_;
  std::unique_ptr<Com> com_;
};

TEST_F(TtyPortTest, BytesPassUnchangedAndInOrderBothWays) {
  std::unique_ptr<Port> port = opener_->OpenBuiltIn(1, 0);
  std::string bytes = AllDataBytes();
  WriteToFd(master_, bytes);
  EXPECT_EQ(ReceiveFromPort(*port, bytes.size()), bytes);
  EXPECT_EQ(port->ReceiveByte(), -1);

  EXPECT_EQ(port->Send(bytes), bytes.size());
  // Exactly the bytes sent come back: no echo of what the caller typed, no
  // CR or LF added.
  EXPECT_EQ(ReadFromFd(master_, bytes.size()), bytes);
  pollfd p{master_, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST_F(TtyPortTest, LongTextWaitsForTheSlowCallerAndArrivesWhole) {
  std::unique_ptr<Port> port = opener_->OpenBuiltIn(1, 0);
  // Far more than the kernel buffers for a pseudo-terminal, so Send can finish only while the
  // thread is reading.
  std::string text = LongText(512 * 1024);
  std::string got;
  std::thread caller([&] { got = ReadFromFd(master_, text.size()); });
  EXPECT_EQ(port->Send(text), text.size());
  caller.join();
  EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
}

TEST_F(TtyPortTest, ReceiveOnAnEmptyLineReturnsZeroAtOnce) {
  Open();
  EXPECT_EQ(com_->ComReceiveByte(), 0);
  EXPECT_EQ(com_->ComNoCarrier(), 0);
}

TEST_F(TtyPortTest, RawModeWhileOpenAndTheFoundSettingsBackAfterClose) {
  termios t = Settings();
  // Each setting is the opposite of what the port wants, so the checks below cannot pass by luck;
  // only the speed must survive.
  cfsetspeed(&t, B9600);
  t.c_lflag |= ECHO | ICANON | ISIG;
  t.c_oflag |= OPOST | ONLCR;
  t.c_iflag |= ICRNL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  t.c_cflag |= HUPCL | CLOCAL;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
  // Read back instead of reusing t, since tcsetattr may succeed without taking every flag.
  const termios before = Settings();

  Open();
  termios held = Settings();
  EXPECT_EQ(held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(held.c_oflag & OPOST, 0u);
  EXPECT_EQ(held.c_iflag & (ICRNL | ISTRIP), 0u);
  EXPECT_EQ(held.c_iflag & (IXON | IXOFF), IXON | IXOFF);
  EXPECT_EQ(held.c_cflag & CRTSCTS, CRTSCTS);
  EXPECT_EQ(held.c_cflag & (CLOCAL | HUPCL), 0u);
  EXPECT_EQ(held.c_cflag & CSIZE, before.c_cflag & CSIZE);
  EXPECT_EQ(cfgetospeed(&held), B9600);

  // The restoring signal handlers put the line back while it is open...
  RestoreTerminalsNow();
  ExpectSameSettings(before, Settings());
  // ... and so does closing it.
  Open();
  com_->ComClose();
  ExpectSameSettings(before, Settings());

  // Once closed, the port no longer touches the device.
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &held), 0);
  RestoreTerminalsNow();
  ExpectSameSettings(held, Settings());
}

TEST_F(TtyPortTest, CallerHangingUpIsCarrierLossAndStopsTheNextText) {
  Open();
  com_->ComSendString("hello");
  EXPECT_EQ(ReadFromFd(master_, 5), "hello");
  EXPECT_FALSE(com_->event.Pending);

  CloseMaster();
  EXPECT_EQ(com_->ComNoCarrier(), 1);
  com_->ComSendString("are you there?");
  EXPECT_TRUE(com_->event.Pending);
  EXPECT_EQ(com_->ComReceiveByte(), 0);
}

TEST_F(TtyPortTest, LineResetKeepsTheCaller) {
  Open();
  // The fixture's slave descriptor stays open here, so the master sees no hang-up between close
  // and reopen.
  com_->ComClose();
  Open();
  EXPECT_EQ(com_->ComNoCarrier(), 0);
  WriteToFd(master_, "7");
  // ComReceiveByte returns 0 at once on an empty line, so the test must wait for the byte first.
  pollfd p{com_->WaitFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kTestWaitMs), 1);
  EXPECT_EQ(com_->ComReceiveByte(), '7');
  com_->ComSendString("ok");
  EXPECT_EQ(ReadFromFd(master_, 2), "ok");
}

TEST_F(TtyPortTest, CallerGoneDuringALineResetIsCarrierLossNotAFault) {
  Open();
  com_->ComClose();
  CloseMaster();
  ASSERT_NO_THROW(Open());
  EXPECT_EQ(com_->ComNoCarrier(), 1);
}

TEST_F(TtyPortTest, SendThatMakesNoProgressGivesUpAndRaisesTheEvent) {
  // Opened by hand so that the stall limit can be set before Com takes the port. The port owns the
  // descriptor, so the test does not close it.
  int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  auto port = std::make_unique<TtyPort>(fd, path_);
  port->set_send_stall_limit(std::chrono::milliseconds(0));
  com_->Attach(std::move(port));
  // Nobody reads the master: the kernel's buffers fill and stay full.
  com_->ComSendString(LongText(1024 * 1024));
  EXPECT_TRUE(com_->event.Pending);
  // One stall ends the line, though the caller's side is still open: later
  // sends do not wait for it again.
  com_->event.Pending = false;
  EXPECT_EQ(com_->ComNoCarrier(), 1);
  com_->ComSendString("goodbye");
  EXPECT_TRUE(com_->event.Pending);
}

TEST(TtyDeviceTest, DeviceThatCannotBeUsedIsDeviceUnavailable) {
  // The two paths fail at different steps: the first cannot be opened, while /dev/null opens but
  // has no terminal settings (ENOTTY). Both must name the path as the subject.
  for (const char* path : {"/nonexistent/ttyQ9", "/dev/null"}) {
    SCOPED_TRACE(path);
    MapEnvironment env;
    env.Set("LINTEL_COM2", path);
    std::unique_ptr<PortOpener> opener = RealPortOpener(env);
    try {
      opener->OpenBuiltIn(2, 0);
      ADD_FAILURE() << "opened";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kDeviceUnavailable);
      EXPECT_EQ(f.subject(), path);
    }
  }
}

TEST(TtyDeviceTest, PortNumberNamesTheDeviceUnlessTheEnvironmentDoes) {
  MapEnvironment env;
  env.Set("LINTEL_COM3", "/dev/ttyUSB0");
  // Only port 3 is named in the environment; the others take their number less one, so 1 gives
  // ttyS0 and 15 gives ttyS14.
  EXPECT_EQ(TtyDevicePath(env, 1), "/dev/ttyS0");
  EXPECT_EQ(TtyDevicePath(env, 3), "/dev/ttyUSB0");
  EXPECT_EQ(TtyDevicePath(env, 15), "/dev/ttyS14");
}

}  // namespace
}  // namespace qorvetta
