// The caller's time limit, the inactivity time-out and the line resets.
#ifndef QORVETTA_KIT_CHECK_TIME_H_
#define QORVETTA_KIT_CHECK_TIME_H_

#include <cstdint>

#include "kit/session.h"

namespace qorvetta {

void CheckTime(Session& s, int32_t& last_activity);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CHECK_TIME_H_
