/*
 * Filters a terminal's byte stream through a state machine, one byte at a time. Feed swallows
 * escape sequences and hands other bytes to Text, which begins a sequence at ESC or passes the
 * byte on, through Utf8 when that character set is on. Progress is kept in the members, so a
 * sequence or character may be split between calls at any point. A cursor report leaves by its own
 * route: EndSequence stores it and TakeCursorReport hands it over.
 */
#include "serial/caller_input.h"

#include <algorithm>

#include "terminal/cp437.h"

namespace qorvetta {

namespace {

constexpr uint8_t kEsc = 27;
// A sequence longer than this is no terminal's: what follows is typed again.
constexpr int kMaxSequenceLength = 32;
constexpr int kMaxParamValue = 9999;

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

}  // namespace

std::optional<uint8_t> CallerInput::Feed(uint8_t byte) {
  switch (state_) {
    case State::kText:
      return Text(byte);
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        param_count_ = 0;
        params_[0] = params_[1] = 0;
        plain_params_ = true;
        return std::nullopt;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        return std::nullopt;
      }
      if (byte == kEsc) return std::nullopt;  // ESC ESC [A: Alt and a key
      // A lone Esc: the key after it stands.
      state_ = State::kText;
      return Text(byte);
    case State::kCsi:
      // The length is 0 only straight after ESC "[", so a "[" further on counts as an ordinary
      // final byte.
      if (sequence_length_ == 0 && byte == '[') {
        state_ = State::kCsiBracket;  // the Linux console's F1 to F5
        return std::nullopt;
      }
      [[fallthrough]];
    case State::kSs3:
      // The 33rd byte breaks out and is handled as text, and so are those after it.
      if (++sequence_length_ > kMaxSequenceLength) break;
      if (IsParameter(byte)) {
        if (byte >= '0' && byte <= '9') {
          if (param_count_ == 0) param_count_ = 1;
          if (param_count_ <= 2) {
            int& p = params_[param_count_ - 1];
            // Clamping at each digit prevents overflow: 99999 goes 9, 99, 999, 9999 and stays
            // there.
            p = std::min(p * 10 + (byte - '0'), kMaxParamValue);
          }
        } else if (byte == ';') {
          if (param_count_ == 0) param_count_ = 1;
          // The count stops at 3, which is enough to skip later digits and to rule out a report.
          param_count_ = std::min(param_count_ + 1, 3);
        } else {
          plain_params_ = false;
        }
        return std::nullopt;
      }
      if (IsIntermediate(byte)) {
        plain_params_ = false;
        return std::nullopt;
      }
      if (IsFinal(byte)) {
        // ESC "O" does not reset the parameters, so without this test an ESC "OR" after a report
        // would store the old numbers again.
        if (state_ == State::kCsi) EndSequence(byte);
        state_ = State::kText;
        sequence_length_ = 0;
        return std::nullopt;
      }
      break;  // a control byte or a high byte breaks the sequence off
    case State::kCsiBracket:
      state_ = State::kText;
      if (IsFinal(byte)) return std::nullopt;
      return Text(byte);
  }
  // The byte that broke the sequence is handled afresh: an ESC starts a new sequence, a CR is
  // returned as Enter.
  state_ = State::kText;
  sequence_length_ = 0;
  return Text(byte);
}

std::optional<uint8_t> CallerInput::Text(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    sequence_length_ = 0;
    continuation_left_ = 0;
    return std::nullopt;
  }
  if (charset_ == CallerCharset::kUtf8) return Utf8(byte);
  return byte;
}

std::optional<uint8_t> CallerInput::Utf8(uint8_t byte) {
  if (continuation_left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9, e acute, returned
      // as 0x82.
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--continuation_left_ > 0) return std::nullopt;
      const bool valid = code_point_ >= smallest_ && code_point_ <= 0x10FFFF &&
                         (code_point_ < 0xD800 || code_point_ > 0xDFFF);
      if (!valid) return std::nullopt;
      // Only the PC's upper half: the glyphs of control codes (an arrow for
      // 27, say) are no keys.
      const std::optional<uint8_t> code = UnicodeToCp437(code_point_);
      if (code && *code >= 0x80) return code;
      return std::nullopt;
    }
    continuation_left_ = 0;  // a broken character is dropped
  }
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    continuation_left_ = 1;
    smallest_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    continuation_left_ = 2;
    smallest_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    continuation_left_ = 3;
    smallest_ = 0x10000;
  }
  // A lead byte has only set up the count; a stray continuation byte also ends here and is
  // dropped.
  return std::nullopt;
}

void CallerInput::EndSequence(uint8_t final_byte) {
  if (final_byte == 'R' && plain_params_ && param_count_ == 2) {
    report_ = CursorReport{params_[0], params_[1]};
  }
}

// A report already completed survives this, as does the character set.
void CallerInput::Reset() {
  state_ = State::kText;
  sequence_length_ = 0;
  continuation_left_ = 0;
}

std::optional<CursorReport> CallerInput::TakeCursorReport() {
  std::optional<CursorReport> report = report_;
  report_.reset();
  return report;
}

}  // namespace qorvetta
