// Text from outside (a caller's name, a path found in a node directory) as a
// log or a terminal may show it.
#ifndef QORVETTA_PLATFORM_VISIBLE_TEXT_H_
#define QORVETTA_PLATFORM_VISIBLE_TEXT_H_

#include <string>
#include <string_view>

namespace qorvetta {

// `text` as a log may show it: control characters become visible
// substitutes in the caret notation of cat -v (ESC "^[", LF "^J", DEL "^?",
// the C1 controls "M-^[" and so on, whether a lone byte or UTF-8), so that a
// name from a drop file can neither drive the terminal of whoever reads the
// log nor start a line of its own. Every other byte is kept: UTF-8, and
// CP437's letters from 0xA0 up (its letters from 0x80 to 0x9F are C1
// controls to a terminal, and shown as those are).
std::string VisibleText(std::string_view text);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_VISIBLE_TEXT_H_
