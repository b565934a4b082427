// The telnet protocol over another port, for a socket whose other end is a
// telnet client: commands and subnegotiations are taken out of what is
// received, a data byte 255 is sent doubled, and the client's CR NUL and
// CR LF are read as the CR of its Enter key. Options the client offers or
// asks for are refused, except that the door echoes, suppresses go-ahead and
// sends and receives binary (8-bit characters), both ways.
#ifndef QORVETTA_SERIAL_TELNET_PORT_H_
#define QORVETTA_SERIAL_TELNET_PORT_H_

#include <bitset>
#include <cstdint>
#include <memory>

#include "serial/port.h"

namespace qorvetta {

class TelnetPort : public Port {
 public:
  // Wraps `line`. With `announce`, sends WILL ECHO, WILL SUPPRESS-GO-AHEAD,
  // WILL BINARY and DO BINARY at once (a first open; a reopen of the same
  // connection passes false).
  TelnetPort(std::unique_ptr<Port> line, bool announce);

  // The next data byte; -1 when none is waiting (also when only part of a
  // command has arrived: the rest is taken on a later call).
  int ReceiveByte() override;
  void PurgeInput() override;
  bool CarrierDetect() override { return line_->CarrierDetect(); }
  void SetDtr(bool raised) override { line_->SetDtr(raised); }
  // Returns how many of `bytes` were sent, each 255 counted once.
  size_t Send(std::string_view bytes) override;
  void Drain(std::chrono::milliseconds limit) override { line_->Drain(limit); }
  int WaitFd() const override { return line_->WaitFd(); }
  size_t Untaken() override { return line_->Untaken(); }
  // Bytes as they came, commands and all.
  size_t Waiting() override { return line_->Waiting(); }
  // Takes `count` bytes as they came through the protocol (a command is
  // still answered) and drops the data among them.
  void Discard(size_t count) override;

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };

  // One received byte through the protocol: the data byte, or -1.
  int Take(uint8_t b);
  void Answer(uint8_t verb, uint8_t option);

  std::unique_ptr<Port> line_;
  State state_ = State::kData;
  uint8_t verb_ = 0;
  // Each option is answered at most once per direction, so that two sides
  // that disagree can never loop.
  std::bitset<256> answered_will_;
  std::bitset<256> answered_do_;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_TELNET_PORT_H_
