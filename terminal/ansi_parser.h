// The byte parser of the DOS ANSI console driver: splits what is written to
// the console device into text and control sequences (Esc [ parameters final
// byte). The screen acts on both; the parser only keeps the state between
// bytes, so a sequence may arrive in pieces.
//
// A lone Esc is dropped and the byte after it stands. Parameters are decimal
// numbers separated by ';', at most kMaxParams of them (further ones are
// ignored), each held to kMaxParamValue. A sequence with a private marker
// ('?', '=', ...) is parsed and dropped. A control byte or a high byte inside
// a sequence breaks it off and is text.
#ifndef QORVETTA_TERMINAL_ANSI_PARSER_H_
#define QORVETTA_TERMINAL_ANSI_PARSER_H_

#include <array>
#include <cstdint>

namespace qorvetta {

class AnsiParser {
 public:
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParamValue = 9999;

  enum class Event : uint8_t {
    kNone,      // the byte began or continued a sequence, or was dropped
    kText,      // the byte is text for the screen
    kSequence,  // the byte ended a sequence: final_byte() and the parameters
  };

  Event Feed(uint8_t byte);
  // No sequence is under way: Feed() reports every byte but Esc as text.
  bool in_text() const { return state_ == State::kText; }

  // The sequence that Feed() last reported.
  char final_byte() const { return final_byte_; }
  int param_count() const { return param_count_; }
  // The parameter `i`, 0 when missing.
  int Param(int i) const { return i < param_count_ ? params_[i] : 0; }
  // The parameter `i` as a count or position: missing or 0 is 1.
  int Count(int i) const { return Param(i) == 0 ? 1 : Param(i); }

  bool operator==(const AnsiParser&) const = default;

 private:
  enum class State : uint8_t { kText, kEscape, kCsi };

  Event Ground(uint8_t byte);

  State state_ = State::kText;
  std::array<int, kMaxParams> params_{};
  int param_count_ = 0;
  bool private_sequence_ = false;
  char final_byte_ = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_ANSI_PARSER_H_
