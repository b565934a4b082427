/*
 * Builds the two 79-character rule lines as strings and leaves writing them to others.
 */
#include "door/activity_log.h"

namespace qorvetta {

std::string ActivityLogHeader(const LocalTime& t) {
  return "[ " + DateMmDdYyyy(t) + " " + ClockHhMmSs(t) + " ] " +
         std::string(55, '-');
}

std::string SeparatorLine() { return std::string(79, '-'); }

}  // namespace qorvetta
