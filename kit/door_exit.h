// The door's one normal end: goodbye lines, the drop file written back, the
// port released, exit code 0.
#ifndef QORVETTA_KIT_DOOR_EXIT_H_
#define QORVETTA_KIT_DOOR_EXIT_H_

#include <string_view>

#include "kit/session.h"

namespace qorvetta {

// Mode "Y" (either case) shows the goodbye lines. Never returns: throws
// ProgramEnd once the work is done.
[[noreturn]] void DoorExit(Session& s, std::string_view mode);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_EXIT_H_
