// The sysop's chat (F10) and shell (F5), and the repaint that hands the screen
// back afterwards.
#ifndef QORVETTA_KIT_CHAT_AND_SHELL_H_
#define QORVETTA_KIT_CHAT_AND_SHELL_H_

#include "kit/input_line.h"
#include "kit/session.h"
#include "output/box.h"

namespace qorvetta {

void SysopChat(Session& s);
// The field each line of the chat is read with: the width of the screen,
// green echo, ended by Enter.
InputArguments ChatLineField();
void SysopShell(Session& s);
// Writes rows 1 to 23 of `copy` to both sides.
void RepaintScreen(Session& s, const ScreenCopy& copy);

// The local display going off: what the caller sees is kept in the hidden
// copy from now on. Coming back on: the local screen shows rows 1 to 23 as
// the caller has them, and the output position.
void HideCallerScreen(Session& s);
void ShowHiddenCallerScreen(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CHAT_AND_SHELL_H_
