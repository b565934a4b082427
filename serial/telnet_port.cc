#include "serial/telnet_port.h"

#include <string>

namespace qorvetta {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;

// Bytes taken from the line in one call before it gives up for now, so that
// a flood of commands cannot hold the door.
constexpr int kMaxBytesPerCall = 4096;

}  // namespace

TelnetPort::TelnetPort(std::unique_ptr<Port> line, bool announce)
    : line_(std::move(line)) {
  if (announce) {
    // The door sends 8-bit characters and takes them: binary both ways.
    const uint8_t offer[] = {
        kIac, kWill, kEcho,   kIac, kWill, kSuppressGoAhead,
        kIac, kWill, kBinary, kIac, kDo,   kBinary};
    line_->Send(
        std::string_view(reinterpret_cast<const char*>(offer), sizeof offer));
    // The client's WILL BINARY is its answer to our DO: no answer back.
    answered_will_[kBinary] = true;
  }
}

int TelnetPort::ReceiveByte() {
  for (int i = 0; i < kMaxBytesPerCall; ++i) {
    const int b = line_->ReceiveByte();
    if (b < 0) return -1;
    const int data = Take(static_cast<uint8_t>(b));
    if (data >= 0) return data;
  }
  // A long run of telnet commands: more may be waiting in our buffers, out of
  // poll()'s sight. A NUL says a byte was taken, which the door ignores as it
  // ignores a NUL from the caller, and keeps it from going to sleep.
  return 0;
}

int TelnetPort::Take(uint8_t b) {
  switch (state_) {
    case State::kCr:
      state_ = State::kData;
      if (b == 0 || b == '\n') return -1;  // the rest of CR NUL or CR LF
      [[fallthrough]];
    case State::kData:
      if (b == kIac) {
        state_ = State::kIac;
        return -1;
      }
      if (b == '\r') state_ = State::kCr;
      return b;
    case State::kIac:
      if (b == kIac) {
        state_ = State::kData;
        return kIac;  // a doubled 255 is the data byte 255
      }
      if (b >= kWill && b <= kDont) {
        verb_ = b;
        state_ = State::kOption;
      } else if (b == kSb) {
        state_ = State::kSub;
      } else {
        state_ = State::kData;  // a two-byte command (NOP, AYT, GA, ...)
      }
      return -1;
    case State::kOption:
      state_ = State::kData;
      Answer(verb_, b);
      return -1;
    case State::kSub:
      if (b == kIac) state_ = State::kSubIac;
      return -1;
    case State::kSubIac:
      // IAC SE ends it; IAC IAC is a 255 inside it; nothing else belongs.
      state_ = b == kSe ? State::kData : State::kSub;
      return -1;
  }
  return -1;
}

void TelnetPort::Answer(uint8_t verb, uint8_t option) {
  const bool ours =
      option == kEcho || option == kSuppressGoAhead || option == kBinary;
  uint8_t reply = 0;
  if (verb == kDo && !ours && !answered_do_[option]) {
    answered_do_[option] = true;
    reply = kWont;  // the door does no other option itself
  } else if (verb == kWill && !answered_will_[option]) {
    answered_will_[option] = true;
    // The client's suppressing of go-ahead and its binary sending are
    // welcome; its echo is not (the door echoes), nor anything else.
    reply = option == kSuppressGoAhead || option == kBinary ? kDo : kDont;
  }
  // DO ECHO, DO SUPPRESS-GO-AHEAD and DO BINARY agree to what the door
  // offers; WONT and DONT need no answer.
  if (reply == 0) return;
  const char answer[] = {static_cast<char>(kIac), static_cast<char>(reply),
                         static_cast<char>(option)};
  line_->Send(std::string_view(answer, sizeof answer));
}

void TelnetPort::PurgeInput() {
  // Through the protocol, so that only data is discarded: a command must
  // not lose its end (bounded, as the port's own purge is).
  for (int i = 0; i < kMaxBytesPerCall && ReceiveByte() >= 0; ++i) {
  }
}

void TelnetPort::Discard(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int b = line_->ReceiveByte();
    if (b < 0) return;
    Take(static_cast<uint8_t>(b));
  }
}

size_t TelnetPort::Send(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size() + 8);
  for (char c : bytes) {
    escaped += c;
    if (static_cast<uint8_t>(c) == kIac) escaped += c;
  }
  const size_t sent = line_->Send(escaped);
  if (sent == escaped.size()) return bytes.size();
  // Count the input bytes that went out whole.
  size_t out = 0;
  size_t count = 0;
  for (char c : bytes) {
    out += static_cast<uint8_t>(c) == kIac ? 2 : 1;
    if (out > sent) break;
    ++count;
  }
  return count;
}

}  // namespace qorvetta
