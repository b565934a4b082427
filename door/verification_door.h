// The door's main routine: start the kit, show the banner, take a ten-digit
// telephone number, run the checks in their fixed order, act on the outcome
// and end through DoorExit.
#ifndef QORVETTA_DOOR_VERIFICATION_DOOR_H_
#define QORVETTA_DOOR_VERIFICATION_DOOR_H_

#include "kit/session.h"

namespace qorvetta {

inline constexpr char kProgramName[] = "QORVETTA";
inline constexpr char kProgramVersion[] = " " QORVETTA_VERSION;
inline constexpr char kVersionDate[] = "04/15/96";
inline constexpr int kInputWaitLimit = 299;

// Runs the door to its end. Never returns normally: the end unwinds as
// ProgramEnd, a run-time fault as Fault.
[[noreturn]] void VerificationDoor(Session& s);

// Runs the door and handles both ways it ends: a fault goes to ReportError.
// Returns the exit code, always 0.
int RunDoor(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_VERIFICATION_DOOR_H_
