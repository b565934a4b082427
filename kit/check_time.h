// The caller's time limit, the inactivity time-out and the line resets.
#ifndef QORVETTA_KIT_CHECK_TIME_H_
#define QORVETTA_KIT_CHECK_TIME_H_

#include <cstdint>

#include "kit/session.h"

namespace qorvetta {

void CheckTime(Session& s, int32_t& last_activity);

// How many seconds after the clock's second `now` (seconds of the day) the
// first second falls in which CheckTime(s, last_activity) would act (end the
// call for silence or for time used up, reset the line, or take its own
// second as the last activity), as the session stands: 1 for the next
// second. A call in any second before that one does nothing.
int32_t SecondsUntilCheckTimeActs(const Session& s, int32_t last_activity,
                                  int32_t now);

// Holds the caller's time limit during every send to the line too: once the
// caller has less than two minutes left, a send stops and the next
// checkpoint ends the call as CheckTime does. Set up by DoorStart once the
// line is open.
void WatchTimeDuringSends(Session& s);

// The end of a caller whose time has run out: "Sorry, but your time has
// expired!" and the goodbye of DoorExit. Never returns.
[[noreturn]] void TimeExpired(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CHECK_TIME_H_
