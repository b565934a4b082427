// The character set of the caller's terminal. The door's texts and screen
// files are CP437 bytes; a terminal that works in UTF-8 gets each character
// as its Unicode form instead, so that box edges, shades and the input field
// show as they do on a PC.
#ifndef QORVETTA_SERIAL_CALLER_CHARSET_H_
#define QORVETTA_SERIAL_CALLER_CHARSET_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qorvetta {

enum class CallerCharset : uint8_t {
  kCp437,  // the PC's own bytes, as sent to ANSI-BBS terminals
  kUtf8,   // every character as its Unicode form in UTF-8
};

// `text` (CP437) as the caller's terminal takes it. In UTF-8 the controls a
// terminal acts on (NUL, BEL, BS, TAB, LF, FF, CR, ESC) stay as they are, so
// escape sequences and line ends keep working; every other code, the PC's
// pictures of the other control codes included, is its glyph.
std::string EncodeForCaller(std::string_view text, CallerCharset charset);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_CALLER_CHARSET_H_
