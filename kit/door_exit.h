// The door's one normal end: goodbye lines, the drop file written back, the
// port released, exit code 0.
#ifndef QORVETTA_KIT_DOOR_EXIT_H_
#define QORVETTA_KIT_DOOR_EXIT_H_

#include "kit/session.h"

namespace qorvetta {

// How the door says goodbye: the main flow, the sysop's F8 and the time
// limit thank the caller; a lost carrier leaves without a word.
enum class ExitMode {
  kGoodbye,  // the goodbye lines, then the rest
  kQuiet,    // no goodbye lines
};

// Whatever the mode, the drop file is written back (a LOCAL run read none
// and writes none) and the port released. Never returns: throws ProgramEnd
// once the work is done.
[[noreturn]] void DoorExit(Session& s, ExitMode mode);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_EXIT_H_
