// The caller's time limit, the inactivity time-out and the line resets.
#ifndef QORVETTA_KIT_CHECK_TIME_H_
#define QORVETTA_KIT_CHECK_TIME_H_

#include <cstdint>

#include "kit/session.h"

namespace qorvetta {

void CheckTime(Session& s, int32_t& last_activity);

// Holds the caller's time limit during every send to the line too: once the
// caller has less than two minutes left, a send stops and the next
// checkpoint ends the call as CheckTime does. Set up by DoorStart once the
// line is open.
void WatchTimeDuringSends(Session& s);

// The end of a caller whose time has run out: "Sorry, but your time has
// expired!" and DoorExit("Y"). Never returns.
[[noreturn]] void TimeExpired(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CHECK_TIME_H_
