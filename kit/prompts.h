// The press-Enter prompts and the input-discarding routine.
#ifndef QORVETTA_KIT_PROMPTS_H_
#define QORVETTA_KIT_PROMPTS_H_

#include "kit/session.h"

namespace qorvetta {

void PressEnter(Session& s);
// Leaves the key typed (empty for Enter) in s.InputResult.
void PressEnterOrExit(Session& s);
// 1: the line's received bytes; 2: the local keyboard; other: both.
void ClearInput(Session& s, int which);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_PROMPTS_H_
