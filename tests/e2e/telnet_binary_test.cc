// Telnet on a socket line, against a scripted telnet peer: the door offers
// and accepts binary both ways, answers each option once, and the PC's 8-bit
// characters go out and come in whole.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

using namespace std::string_literals;

constexpr int kSocketFd = 5;
const std::string kOffer =
    "\xff\xfb\x01"    // WILL ECHO
    "\xff\xfb\x03"    // WILL SUPPRESS-GO-AHEAD
    "\xff\xfb\x00"s   // WILL BINARY
    "\xff\xfd\x00"s;  // DO BINARY

TEST(TelnetBinaryTest, BinaryIsAgreedBothWaysAndEightBitBytesPassWhole) {
  NodeFixture node;
  node.WriteStandardNode();
  DoorProcess::Options o = OptionsFor(node);
  o.line_on_pty = false;
  o.socket_fd = kSocketFd;
  o.env["LINTEL_SOCKET"] = std::to_string(kSocketFd);
  o.env["LINTEL_TELNET"] = "1";
  DoorProcess door(o);

  ASSERT_TRUE(door.WaitFor(kOffer));
  EXPECT_EQ(door.line_output().substr(0, kOffer.size()), kOffer);
  // The peer agrees to everything, as a client in character mode does.
  door.Type(
      "\xff\xfd\x01"    // DO ECHO
      "\xff\xfd\x03"    // DO SUPPRESS-GO-AHEAD
      "\xff\xfd\x00"s   // DO BINARY
      "\xff\xfb\x00"s   // WILL BINARY
      "\xff\xfb\x03");  // WILL SUPPRESS-GO-AHEAD
  ASSERT_TRUE(door.WaitFor("to Continue"));
  // The door reads the peer's answers when it waits at the prompt, so its own
  // answer may follow the prompt.
  ASSERT_TRUE(door.WaitFor("\xff\xfd\x03"));
  // Only the answer to the unasked WILL SUPPRESS-GO-AHEAD: agreements get no
  // reply, so nothing loops.
  const std::string after_offer = door.line_output().substr(kOffer.size());
  EXPECT_EQ(after_offer.find("\xff\xfd\x00"s), std::string::npos);
  EXPECT_EQ(after_offer.find("\xff\xfb\x00"s), std::string::npos);
  EXPECT_NE(after_offer.find("\xff\xfd\x03"), std::string::npos);
  // The banner's fill goes out as the PC's byte 176.
  EXPECT_NE(after_offer.find(std::string(25, '\xb0')), std::string::npos);

  door.Mark();
  door.Type("\r");
  ASSERT_TRUE(door.WaitFor("to Continue"));  // the introduction
  door.Mark();
  door.Type("\r\n");
  ASSERT_TRUE(door.WaitFor(kFieldReady));
  // The field's fill arrives whole, and a data byte 255 typed among the
  // digits comes in doubled and is no digit.
  EXPECT_NE(door.line_output().find("\xfe\xfe\xfe"), std::string::npos);
  door.Mark();
  door.Type(
      "555\xff\xff"
      "1234567");
  ASSERT_TRUE(door.WaitFor("You are verified!")) << door.line_output();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(), 0);
}

}  // namespace
}  // namespace qorvetta
