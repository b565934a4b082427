// Start-up: DoorStart takes the node's set-up (the command line, the kit's
// lines of the configuration file or local mode, the drop file's reader),
// paints the status line, opens the line and arms the carrier watch.
#ifndef QORVETTA_KIT_DOOR_START_H_
#define QORVETTA_KIT_DOOR_START_H_

#include "kit/node_set_up.h"
#include "kit/session.h"

namespace qorvetta {

// Applies the node's set-up (the one given the session, else read now): the
// switches, the caller, the configuration's remaining lines as channel 1; then
// paints the status line, opens the line and arms the carrier watch. What stops
// the set-up is shown and reported here, as each step's own screen.
void DoorStart(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_START_H_
