/*
 * Com is driven over an in-memory line: the fixture's opener hands out ports on that line, and
 * each test then reads from the line what was sent, opened or left waiting. The tests go from
 * opening and closing through receiving to sending, where a lost carrier must set event.Pending.
 * The last one attaches its own Port instead, to lose the carrier at a moment of its choosing.
 */
#include "serial/com.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "tests/fakes/memory_line.h"

namespace qorvetta {
namespace {

class ComTest : public ::testing::Test {
 protected:
  void OpenBuiltIn(int port = 1, int irq = 0) {
    com_.ComOpen(ComBackend::kBuiltIn, port, irq);
  }
  void OpenFossil(int port = 1) {
    status_ = com_.ComOpen(ComBackend::kFossil, port);
  }

  // The order of these members matters: line_ is bound through opener_, and com_ keeps a reference
  // to opener_, so opener_ must be built first and destroyed last.
  FakePortOpener opener_;
  MemoryLine& line_ = *opener_.line;
  Com com_{opener_};
  uint16_t status_ = 0;
};

TEST_F(ComTest, PortZeroOpensNothingOnEitherBackEnd) {
  OpenBuiltIn(0);
  OpenFossil(0);
  EXPECT_FALSE(com_.is_open());
  EXPECT_EQ(line_.opens, 0);
  EXPECT_EQ(opener_.last_port, -1);
}

TEST_F(ComTest, OperationsOnAClosedPortDoNothing) {
  // A byte waits and the carrier is down, so a call that reached the line would show: the byte
  // would be gone, or ComNoCarrier would give 1. It gives 0 because it needs an open port.
  line_.Type("x");
  line_.carrier = false;
  EXPECT_EQ(com_.ComReceiveByte(), 0);
  EXPECT_EQ(com_.ComNoCarrier(), 0);
  com_.ComSendString("hello");
  com_.ComSetDtr(1);
  com_.ComPurgeInput();
  com_.ComClose();
  EXPECT_FALSE(com_.event.Pending);
  EXPECT_EQ(line_.sent, "");
  EXPECT_FALSE(line_.dtr);
  EXPECT_EQ(line_.input.size(), 1u);
  EXPECT_EQ(com_.WaitFd(), -1);
}

TEST_F(ComTest, BuiltInOpenPassesPortAndIrqAndRaisesDtr) {
  OpenBuiltIn(2, 5);
  ASSERT_TRUE(com_.is_open());
  EXPECT_EQ(opener_.last_port, 2);
  EXPECT_EQ(opener_.last_irq, 5);
  EXPECT_TRUE(line_.dtr);
  com_.ComSetDtr(0);
  EXPECT_FALSE(line_.dtr);
  com_.ComClose();
  EXPECT_EQ(line_.open_ports, 0);
}

TEST_F(ComTest, DeviceThatCannotBeOpenedIsAFault) {
  opener_.fail_open = true;
  try {
    OpenBuiltIn();
    FAIL() << "no fault";
  } catch (const Fault& f) {
    // The exception leaves ComOpen before port_ is assigned, and the old port was closed before
    // that, so the Com ends up closed.
    EXPECT_EQ(f.error_number(), kDeviceUnavailable);
  }
  EXPECT_FALSE(com_.is_open());
}

TEST_F(ComTest, FossilStatusComesBackAndOnlyTheSignatureOpens) {
  OpenFossil();
  EXPECT_EQ(status_, 0x1954);
  EXPECT_TRUE(com_.is_open());

  // The port opened above is closed even though this second open is refused, since ComOpen closes
  // before it asks the driver.
  opener_.fossil_status = 0;
  OpenFossil();
  EXPECT_EQ(status_, 0);
  EXPECT_FALSE(com_.is_open());
  EXPECT_EQ(line_.open_ports, 0);
}

TEST_F(ComTest, OpeningAgainClosesTheOldPortFirst) {
  OpenBuiltIn();
  OpenBuiltIn();
  EXPECT_EQ(line_.opens, 2);
  EXPECT_EQ(line_.open_ports, 1);
}

TEST_F(ComTest, ReceivesBytesInOrderThenZeroWhenNoneWait) {
  OpenBuiltIn();
  line_.Type("ab\xFF");
  EXPECT_EQ(com_.ComReceiveByte(), 'a');
  EXPECT_EQ(com_.ComReceiveByte(), 'b');
  EXPECT_EQ(com_.ComReceiveByte(), 0xFF);
  EXPECT_EQ(com_.ComReceiveByte(), 0);
  line_.Type("cd");
  com_.ComPurgeInput();
  EXPECT_EQ(com_.ComReceiveByte(), 0);
}

TEST_F(ComTest, ANulByteReadsAsZeroButCountsAsTaken) {
  OpenBuiltIn();
  // The length is given because a plain literal would end at the NUL and type nothing.
  line_.Type(std::string("\0a", 2));
  EXPECT_EQ(com_.ComReceiveByte(), 0);
  EXPECT_TRUE(com_.took_byte());
  EXPECT_EQ(com_.ComReceiveByte(), 'a');
  EXPECT_TRUE(com_.took_byte());
  EXPECT_EQ(com_.ComReceiveByte(), 0);
  EXPECT_FALSE(com_.took_byte());
}

TEST_F(ComTest, SendWithCarrierSendsEverythingAndRaisesNothing) {
  OpenBuiltIn();
  com_.ComSendString("hello");
  com_.ComSendString("");
  EXPECT_EQ(line_.sent, "hello");
  EXPECT_FALSE(com_.event.Pending);
  EXPECT_EQ(com_.ComNoCarrier(), 0);
}

TEST_F(ComTest, HangUpMidTextStopsAtFirstUnsentByteAndRaisesEventEachCall) {
  OpenBuiltIn();
  // The line takes 3 of the 5 bytes, and a count short of the piece's size is what makes
  // ComSendString raise the event.
  line_.hang_up_after = 3;
  com_.ComSendString("hello");
  EXPECT_EQ(line_.sent, "hel");
  EXPECT_TRUE(com_.event.Pending);
  EXPECT_EQ(com_.ComNoCarrier(), 1);

  // Cleared by hand, so that the next check proves the second send raised it anew.
  com_.event.Pending = false;
  com_.ComSendString("more");
  EXPECT_EQ(line_.sent, "hel");
  EXPECT_TRUE(com_.event.Pending);
}

// A line whose carrier drops with the last byte of a send.
class DropsAfterSend : public Port {
 public:
  int ReceiveByte() override { return -1; }
  void PurgeInput() override {}
  bool CarrierDetect() override { return carrier_; }
  void SetDtr(bool) override {}
  // Reports every byte as sent, so the short-count check passes and only the CarrierDetect call
  // after the send loop can raise the event.
  size_t Send(std::string_view bytes) override {
    carrier_ = false;
    return bytes.size();
  }
  int WaitFd() const override { return -1; }

 private:
  bool carrier_ = true;
};

TEST_F(ComTest, CarrierGoneAfterTheLastByteRaisesTheEvent) {
  com_.Attach(std::make_unique<DropsAfterSend>());
  com_.ComSendString("bye");
  EXPECT_TRUE(com_.event.Pending);
}

}  // namespace
}  // namespace qorvetta
