// The output routine and the colour-code language: DisplayText, AnsiColour,
// StripColourCodes, ClearScreen and NewLines. Every text the door shows goes
// through DisplayText to both screens at the same place and colour.
#ifndef QORVETTA_OUTPUT_DISPLAY_TEXT_H_
#define QORVETTA_OUTPUT_DISPLAY_TEXT_H_

#include <string>
#include <string_view>

#include "output/output.h"

namespace qorvetta {

// What DisplayText does to the case of its text (in place).
enum class CaseChange { kNone, kUpper, kLower };

// DisplayText's arguments after the text, in the routine's order. Designated
// initialisers name them at the call: {.foreground = 14, .row = 3, .centre =
// true}.
struct Show {
  int foreground = 15;    // 0..15, others shown as 15
  int background = 0;     // 0..7, others shown as 0
  bool blink = false;     // the whole text blinks
  bool beep = false;      // a bell follows the text on the line
  int row = 0;            // 0: keep CursorRow
  int column = 0;         // 0: keep CursorColumn
  bool new_line = false;  // NewLines(1) after the text
  bool centre = false;    // centred on the 80-column row
  CaseChange case_change = CaseChange::kNone;
  bool codes = false;  // colour codes are interpreted
};

// Shows `text` on both sides; the case change is applied to `text` in place.
void DisplayText(Output& out, std::string& text, const Show& show);
// The same for a text the caller does not keep.
void DisplayText(Output& out, std::string_view text, const Show& show);

// The two fragments of the ANSI colour sequence for (foreground, background):
// ESC "[1;33;" and "40m", say. With Color 0 always ESC "[1;37;" and "40m".
void AnsiColour(const Output& out, int foreground, int background,
                std::string& foreground_fragment,
                std::string& background_fragment);
// The joined 10-character sequence.
std::string AnsiColourSequence(const Output& out, int foreground,
                               int background);

// Removes the prefixed codes ("*", "%", "%*", "*%" before a code character)
// from `text`, looking from 1-based position `start`.
void StripColourCodes(std::string& text, int start);

// Clears both screens; `background` is reduced in place (8..15 less 8, ...).
void ClearScreen(Output& out, int& background);
inline void ClearScreen(Output& out, int&& background) {
  ClearScreen(out, background);
}

// Moves to the start of the next line `count` times on both sides.
void NewLines(Output& out, int count);

}  // namespace qorvetta

#endif  // QORVETTA_OUTPUT_DISPLAY_TEXT_H_
