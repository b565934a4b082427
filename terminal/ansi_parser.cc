#include "terminal/ansi_parser.h"

#include <algorithm>

namespace qorvetta {
namespace {

constexpr uint8_t kEsc = 27;

}  // namespace

AnsiParser::Event AnsiParser::Ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    return Event::kNone;
  }
  return Event::kText;
}

AnsiParser::Event AnsiParser::Feed(uint8_t byte) {
  switch (state_) {
    case State::kText:
      return Ground(byte);
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.fill(0);
        param_count_ = 0;
        private_sequence_ = false;
        return Event::kNone;
      }
      // The driver drops a lone ESC; the byte after it stands.
      state_ = State::kText;
      return Ground(byte);
    case State::kCsi:
      if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ <= kMaxParams) {
          int& p = params_[param_count_ - 1];
          p = std::min(p * 10 + (byte - '0'), kMaxParamValue);
        }
        return Event::kNone;
      }
      if (byte == ';') {
        // Counting stops one past the last kept parameter.
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ <= kMaxParams) ++param_count_;
        return Event::kNone;
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        private_sequence_ = true;  // '?', '=', '"' ...: not for this driver
        return Event::kNone;
      }
      state_ = State::kText;
      if (byte >= 0x40 && byte <= 0x7E) {
        param_count_ = std::min(param_count_, kMaxParams);
        if (private_sequence_) return Event::kNone;
        final_byte_ = static_cast<char>(byte);
        return Event::kSequence;
      }
      // A control byte or a high byte breaks the sequence off.
      return Ground(byte);
  }
  return Event::kNone;
}

}  // namespace qorvetta
