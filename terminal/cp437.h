// Code page 437, the PC's character set, as Unicode: how the sysop's terminal
// shows a cell of the local screen, and how a character typed on a Unicode
// terminal becomes a PC key.
#ifndef QORVETTA_TERMINAL_CP437_H_
#define QORVETTA_TERMINAL_CP437_H_

#include <cstdint>
#include <optional>
#include <string>

namespace qorvetta {

// The glyph a PC screen shows for `code`: the control codes 1-31 and 127 are
// their pictures (☺ ... ▼, ⌂), 0 is a blank, 255 a no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// The same glyph encoded as UTF-8.
std::string Cp437ToUtf8(uint8_t code);

// The CP437 code whose glyph is `code_point`, or nothing when the PC has no
// such character. Printable ASCII maps to itself.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// Appends `code_point` as UTF-8 (nothing for values beyond Unicode).
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_CP437_H_
