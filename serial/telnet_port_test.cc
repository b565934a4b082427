#include "serial/telnet_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "serial/socket_port.h"
#include "tests/fakes/memory_line.h"
#include "tests/fixtures/test_fds.h"

namespace qorvetta {
namespace {

using namespace std::string_literals;

const std::string kIac = "\xff";
const std::string kWillEcho = "\xff\xfb\x01";
const std::string kWillSga = "\xff\xfb\x03";
// The s suffix keeps the NUL option codes: built from a plain char pointer, the string would end
// after its first two bytes.
const std::string kBinaryBothWays = "\xff\xfb\x00\xff\xfd\x00"s;
const std::string kOffer = kWillEcho + kWillSga + kBinaryBothWays;

class TelnetPortTest : public ::testing::Test {
 protected:
  // Without an announcement the line starts with nothing sent, so anything taken from it later is
  // a reply or data from the test itself.
  explicit TelnetPortTest(bool announce = false)
      : line_(std::make_shared<MemoryLine>()),
        port_(std::make_unique<MemoryPort>(line_), announce) {}

  // Everything the port has for the door now.
  std::string Received() {
    // Draining stops at -1, so a 0 byte counts as data and is kept.
    std::string got;
    for (int b; (b = port_.ReceiveByte()) >= 0;) got += static_cast<char>(b);
    return got;
  }

  // Declared before port_, whose initializer wraps this same line.
  std::shared_ptr<MemoryLine> line_;
  TelnetPort port_;
};

TEST(TelnetPortStartTest, OffersEchoAndSuppressGoAheadOnlyWhenAsked) {
  auto line = std::make_shared<MemoryLine>();
  TelnetPort first(std::make_unique<MemoryPort>(line), true);
  EXPECT_EQ(line->TakeSent(), kOffer);
  TelnetPort reopened(std::make_unique<MemoryPort>(line), false);
  EXPECT_EQ(line->TakeSent(), "");
}

TEST_F(TelnetPortTest, CommandsAreRemovedWhereverTheReadsSplitThem) {
  // The caller types 5551234567 while its client negotiates, with a window
  // size of 255 columns (sent as IAC IAC inside the subnegotiation).
  const std::string stream = "555" + kIac + "\xfb\x1f" + "12" + kIac +
                             "\xfa\x1f\x00\xff\xff\x00\x19"s + kIac + "\xf0" +
                             "34" + kIac + "\xf1" + kIac + "\xfd\x01" + "567";
  const std::string want = "5551234567";
  // Every split of the stream into two reads gives the same number.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A fresh port for each cut, since an earlier pass would leave its options marked as answered.
    auto line = std::make_shared<MemoryLine>();
    TelnetPort port(std::make_unique<MemoryPort>(line), false);
    std::string got;
    for (const std::string& part :
         {stream.substr(0, cut), stream.substr(cut)}) {
      line->Type(part);
      // Draining between the parts is what makes the split real. With cut 4 the first part ends in
      // a lone 255: the port returns -1 but stays in kIac, so the 0xfb that opens the second part
      // is still read as WILL.
      for (int b; (b = port.ReceiveByte()) >= 0;) got += static_cast<char>(b);
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(TelnetPortTest, DoubledIacIsTheDataByte255) {
  line_->Type("1" + kIac + kIac + "2");
  EXPECT_EQ(Received(),
            "1\xff"
            "2");
  // Half of a doubled 255 yields nothing yet; the next read's first byte completes it.
  line_->Type(kIac);
  EXPECT_EQ(Received(), "");
  line_->Type(kIac + "3");
  EXPECT_EQ(Received(),
            "\xff"
            "3");
}

TEST_F(TelnetPortTest, EnterIsOneCarriageReturn) {
  struct Case {
    std::string first, second, want;
  };
  // The cases share one port, so each ends in a plain byte that takes the state back to kData. In
  // the last, the command takes the port out of kCr, so the LF after it no longer belongs to the
  // CR and is kept.
  const Case cases[] = {
      {"a\r\n", "b", "a\rb"},
      {"a\r", std::string("\0b", 2), "a\rb"},    // CR NUL across reads
      {"a\r", "\nb", "a\rb"},                    // CR LF across reads
      {"a\r", "\rb", "a\r\rb"},                  // two Enters
      {"a\n", "b", "a\nb"},                      // a lone LF is kept
      {"a\r", kIac + "\xf1" + "\nb", "a\r\nb"},  // a command between
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want);
    line_->Type(k.first);
    std::string got = Received();
    line_->Type(k.second);
    got += Received();
    EXPECT_EQ(got, k.want);
  }
}

TEST_F(TelnetPortTest, OffersAndRequestsAreAnsweredOnce) {
  struct Case {
    std::string in, reply;
  };
  // The order matters: the last two rows repeat the TTYPE and NAWS rows and expect silence because
  // those bits are already set in answered_do_ and answered_will_.
  const Case cases[] = {
      {"\xff\xfd\x01", ""},              // DO ECHO: agreed, we offered it
      {"\xff\xfd\x03", ""},              // DO SGA: agreed
      {"\xff\xfd\x18", "\xff\xfc\x18"},  // DO TTYPE: WONT
      {"\xff\xfb\x1f", "\xff\xfe\x1f"},  // WILL NAWS: DONT
      {"\xff\xfb\x03", "\xff\xfd\x03"},  // WILL SGA: DO
      {"\xff\xfb\x01", "\xff\xfe\x01"},  // WILL ECHO: DONT, the door echoes
      {"\xff\xfc\x01", ""},              // WONT and DONT need no answer
      {"\xff\xfe\x03", ""},
      {"\xff\xfd\x18", ""},  // asked again: no second answer, no loop
      {"\xff\xfb\x1f", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.in));
    line_->Type(k.in);
    // Reading comes first because the reply is sent from inside ReceiveByte.
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(line_->TakeSent(), k.reply);
  }
}

TEST(TelnetBinaryTest, BinaryIsAgreedBothWaysWithoutAnAnswerLoop) {
  struct Case {
    const char* name;
    bool announce;
    std::string in, reply;
  };
  // Announcing marks WILL BINARY as answered beforehand, so the first case stays silent while the
  // same offer without an announcement draws one DO.
  const Case cases[] = {
      {"the client agrees to both", true, "\xff\xfd\x00\xff\xfb\x00"s, ""},
      {"the client asks first", false, "\xff\xfd\x00"s, ""},
      {"the client offers first", false, "\xff\xfb\x00"s, "\xff\xfd\x00"s},
      {"offered twice: one answer", false, "\xff\xfb\x00\xff\xfb\x00"s,
       "\xff\xfd\x00"s},
      {"the client refuses", true, "\xff\xfe\x00\xff\xfc\x00"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = std::make_shared<MemoryLine>();
    TelnetPort port(std::make_unique<MemoryPort>(line), c.announce);
    // Discards the opening offer, if there was one, so that only replies are compared below.
    line->TakeSent();
    // 0xfe is also the code for DONT, but outside a command only 255 is special, so it must arrive
    // as data.
    line->Type(c.in + "\xb0\xfe");
    std::string got;
    for (int b; (b = port.ReceiveByte()) >= 0;) got += static_cast<char>(b);
    EXPECT_EQ(got, "\xb0\xfe");  // 8-bit data arrives whole
    EXPECT_EQ(line->TakeSent(), c.reply);
  }
}

TEST_F(TelnetPortTest, Byte255IsSentDoubledAndCountedOnce) {
  // The literals are split because b is a hex digit and would be read as part of the escape.
  const std::string text =
      "a\xff"
      "b\xff";
  EXPECT_EQ(port_.Send(text), text.size());
  EXPECT_EQ(line_->TakeSent(),
            "a\xff\xff"
            "b\xff\xff");
}

TEST_F(TelnetPortTest, APartialSendCountsTheBytesThatWentOutWhole) {
  // The line takes 2 of the 4 escaped bytes. Counting back, "a" brings the total to 1 and the 255
  // to 3, which is past 2, so only "a" counts.
  line_->hang_up_after = 2;  // "a" and the first half of the doubled 255
  EXPECT_EQ(port_.Send("a\xff"
                       "b"),
            1u);
  EXPECT_FALSE(port_.CarrierDetect());
}

TEST_F(TelnetPortTest, PurgeDropsDataButFinishesACommand) {
  // The purge stops inside a subnegotiation. Had it emptied the line without the parser, "xterm"
  // would later be read as typed text.
  line_->Type("junk" + kIac + "\xfa\x18");
  port_.PurgeInput();
  line_->Type(std::string("\x00", 1) + "xterm" + kIac + "\xf0" + "5");
  EXPECT_EQ(Received(), "5");
}

TEST_F(TelnetPortTest, DiscardDropsDataButAnswersCommandsAndEndsTheEnter) {
  line_->Type("ab" + kIac + "\xfd\x18\r");  // DO TTYPE, then an Enter
  EXPECT_EQ(port_.Waiting(), 6u);
  port_.Discard(port_.Waiting());
  EXPECT_EQ(line_->TakeSent(), "\xff\xfc\x18");  // WONT TTYPE
  line_->Type("\n5");                            // the rest of that Enter
  EXPECT_EQ(Received(), "5");
}

TEST(TelnetOverSocketTest, NegotiationAndNumberOverARealSocket) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  {
    // The inner scope destroys the port before the test closes the descriptor it used.
    TelnetPort port(std::make_unique<SocketPort>(fds[0]), true);
    EXPECT_EQ(ReadFromFd(fds[1], kOffer.size()), kOffer);
    WriteToFd(fds[1],
              "\xff\xfd\x01"
              "55\xff\xfb\x18"
              "5\r\n");
    // Four bytes end at the CR, so the LF is left for the read after the hang-up.
    EXPECT_EQ(ReceiveFromPort(port, 4), "555\r");
    EXPECT_EQ(ReadFromFd(fds[1], 3), "\xff\xfe\x18");
    EXPECT_EQ(port.Send("\xff"), 1u);
    EXPECT_EQ(ReadFromFd(fds[1], 2), "\xff\xff");
    close(fds[1]);
    EXPECT_EQ(port.ReceiveByte(), -1);  // the LF of CR LF is dropped
    EXPECT_FALSE(port.CarrierDetect());
  }
  close(fds[0]);
}

}  // namespace
}  // namespace qorvetta
