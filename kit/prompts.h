// The press-Enter prompts and the input-discarding routine.
#ifndef QORVETTA_KIT_PROMPTS_H_
#define QORVETTA_KIT_PROMPTS_H_

#include "kit/session.h"

namespace qorvetta {

// The two press-Enter prompts on row 23 (or, without ANSI, below the text),
// each waiting in an unechoed field. Keys typed before the prompt appears do
// not answer it.
void PressEnter(Session& s);
// Leaves the key typed (empty for Enter) in s.input.InputResult.
void PressEnterOrExit(Session& s);
// 1: the line's received bytes; 2: the local keyboard; other: both.
void ClearInput(Session& s, int which);
// Before a prompt: discards what the caller typed ahead, which is waiting on
// the line or still arrives within half a second, so that a key pressed
// before the prompt was on the caller's screen does not answer it. The
// press-Enter prompts call it before they show themselves.
void DiscardTypeAhead(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_PROMPTS_H_
