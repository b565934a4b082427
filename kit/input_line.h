// InputLine: the kit's one routine for reading text while a caller is on, and
// the door's heartbeat (time checks, status refresh, carrier, sysop keys).
#ifndef QORVETTA_KIT_INPUT_LINE_H_
#define QORVETTA_KIT_INPUT_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/session.h"

namespace qorvetta {

// InputLine's eleven arguments, in the routine's order.
struct InputArguments {
  int MaxLength = 0;             // > 0 limits the field
  int32_t TimeLimitSeconds = 0;  // per-call time-out; 0 none
  int EchoForeground = 15;
  int EchoBackground = 0;
  bool AutoEnter = false;   // a full field ends the input
  std::string Prompt = {};  // shown before the field, colour codes on
  int PromptForeground = 0;
  int PromptBackground = 0;
  int PromptRow = 0;
  int PromptColumn = 0;
  bool Echo = true;
};

// Reads one field; the result is left in s.input.InputResult ("-1" on
// time-out).
void InputLine(Session& s, const InputArguments& args);

// The key's code: first byte + 256 × second byte of `key` (missing bytes 0),
// so Esc is 27 and an extended key its scan code × 256.
uint16_t KeyCode(std::string_view key);

// Blanks, with the teletype service, the local cell left of the local cursor
// (at the first column, the last cell of the row above; at the top-left
// cell, that cell), on the hidden copy of the caller's screen while the
// local display is off, and returns its 1-based position in `row` and
// `column`.
void LocalBackspace(Session& s, int& row, int& column);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_INPUT_LINE_H_
