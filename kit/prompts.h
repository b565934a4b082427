// The press-Enter prompts and the input-discarding routine.
#ifndef QORVETTA_KIT_PROMPTS_H_
#define QORVETTA_KIT_PROMPTS_H_

#include <functional>

#include "kit/session.h"

namespace qorvetta {

// The two press-Enter prompts on row 23 (or, without ANSI, below the text),
// each waiting in an unechoed field. Keys typed before the prompt appears do
// not answer it.
void PressEnter(Session& s);
// Leaves the key typed (empty for Enter) in s.input.InputResult.
void PressEnterOrExit(Session& s);
// Where ClearInput discards what has come and not been read.
enum class InputSides { kLine, kLocalKeyboard, kBoth };
void ClearInput(Session& s, InputSides sides);
// Shows a prompt with `show_prompt`, so that what the caller typed before
// it was on the caller's screen does not answer it: what waits on the line
// when it goes out is discarded, and so is what arrives while the line still
// carries it (a slow line, a socket whose other side has not taken it yet).
// A key that comes once the line has taken it is left for the prompt's
// field. The wait for the line ends when it takes nothing for a few
// seconds, or the caller hangs up.
void DiscardTypeAhead(Session& s, const std::function<void()>& show_prompt);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_PROMPTS_H_
