// The caller's character set, as the sysop chooses it for the door in
// LINTEL_CHARSET: "CP437" (the default: the PC's own bytes, for ANSI-BBS
// terminals), "UTF-8" (every character as its Unicode form, for today's
// terminals), or "AUTO": the door asks the caller's terminal at start.
#ifndef QORVETTA_KIT_CHARSET_CHOICE_H_
#define QORVETTA_KIT_CHARSET_CHOICE_H_

#include <string_view>

#include "kit/session.h"
#include "platform/environment.h"

namespace qorvetta {

enum class CharsetSetting { kCp437, kUtf8, kAuto };

// LINTEL_CHARSET, without regard to case or blanks around it; "UTF8" is
// UTF-8 too. Unset, empty or anything else is CP437.
CharsetSetting CharsetSettingFrom(const Environment& env);

// How the node check names the setting.
std::string_view DescribeCharsetSetting(CharsetSetting setting);

// Sets the line's character set as the sysop chose it, once the line is
// open. AUTO writes a multi-byte UTF-8 character at the start of the
// caller's row and asks for the cursor's position (ESC "[6n"): a terminal
// that takes UTF-8 has moved one column, any other more than one. No answer
// within a second is a terminal that does not report: CP437. The row is
// erased afterwards.
void ChooseCallerCharset(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CHARSET_CHOICE_H_
