// The sysop status line and help line on rows 24 and 25 of the local screen.
#ifndef QORVETTA_KIT_STATUS_LINE_H_
#define QORVETTA_KIT_STATUS_LINE_H_

#include <string>

#include "kit/session.h"

namespace qorvetta {

// Recomputes MinutesInDoor, MinutesUsed and MinutesLeftNow, and draws the
// status line when the local display is on.
void ShowStatusLine(Session& s);
// The same as of the time `at` (a refresh made up later, as it would have
// come out then).
void ShowStatusLineAt(Session& s, const LocalTime& at);
// The caller's minutes left at `now`, as ShowStatusLine computes them.
Int MinutesLeftAt(const Session& s, const LocalTime& now);
// Shows the help line, or puts the status line back when it is showing.
void ShowHelpLine(Session& s);

// A number in a picture of "#" digit positions and "," separators, right
// aligned; too wide, the number in full after a "%".
std::string PictureNumber(long long value, const std::string& picture);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_STATUS_LINE_H_
