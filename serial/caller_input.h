// The bytes a caller's terminal sends, turned into the door's keys. A
// terminal's cursor and function keys arrive as escape sequences (ESC "[A",
// ESC "OP", ESC "[15~", the Linux console's ESC "[[A"), and so do its answers
// to queries: they are dropped whole, so none of their bytes is ever typed.
// The last cursor position report (ESC "[row;columnR") is kept for the one
// who asked. With the UTF-8 character set, a character typed as UTF-8 becomes
// its CP437 code (or nothing, when the PC has no such character).
#ifndef QORVETTA_SERIAL_CALLER_INPUT_H_
#define QORVETTA_SERIAL_CALLER_INPUT_H_

#include <cstdint>
#include <optional>

#include "serial/caller_charset.h"

namespace qorvetta {

struct CursorReport {
  int row = 0;
  int column = 0;
  bool operator==(const CursorReport&) const = default;
};

class CallerInput {
 public:
  // One received byte: the key it completes, or nothing (part of a sequence
  // or of a UTF-8 character, or a character the door has no code for).
  std::optional<uint8_t> Feed(uint8_t byte);
  // Forgets any sequence or character begun (the line's input was purged).
  void Reset();

  void set_charset(CallerCharset charset) { charset_ = charset; }
  CallerCharset charset() const { return charset_; }

  // The cursor position report received last, taken once.
  std::optional<CursorReport> TakeCursorReport();

 private:
  enum class State : uint8_t { kText, kEscape, kCsi, kCsiBracket, kSs3 };

  std::optional<uint8_t> Text(uint8_t byte);
  std::optional<uint8_t> Utf8(uint8_t byte);
  void EndSequence(uint8_t final_byte);

  CallerCharset charset_ = CallerCharset::kCp437;
  State state_ = State::kText;
  int sequence_length_ = 0;
  // The numbers of a control sequence, for a cursor position report.
  int params_[2] = {0, 0};
  int param_count_ = 0;
  bool plain_params_ = true;  // digits and ';' only
  std::optional<CursorReport> report_;
  // A UTF-8 character begun: its code point so far and bytes still to come.
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  char32_t smallest_ = 0;  // an overlong form decodes below this
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_CALLER_INPUT_H_
