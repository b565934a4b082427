// The carrier watch: the reaction to a lost carrier, and the checkpoints
// between the door's steps where a pending carrier-loss event is acted on.
#ifndef QORVETTA_KIT_CARRIER_WATCH_H_
#define QORVETTA_KIT_CARRIER_WATCH_H_

#include "kit/session.h"

namespace qorvetta {

// Tells the sysop and ends the door through a quiet DoorExit. Never returns.
[[noreturn]] void CarrierLost(Session& s);

// Whether the caller has gone: the line's carrier is lost or, with no line
// (local mode), the sysop's terminal, where the caller sits, has hung up
// (end of file, EIO, SIGHUP).
bool CallerGone(Session& s);

// Whether the call is over: the caller has gone (CallerGone), or the door
// has been told to stop (in local mode too).
bool CallOver(Session& s);

// Ends the door as CarrierLost does when the call is over (CallOver).
void EndIfCallOver(Session& s);
// The same when the line is known not to have hung up (a wait that the clock
// alone ended): only a stop the door was told of ends it.
void EndIfToldToStop(Session& s);

// The watch's handler.
[[noreturn]] void CarrierWatch(Session& s);

// Arms or disarms the watch; a disarmed watch ignores events.
void ArmCarrierWatch(Session& s);
void DisarmCarrierWatch(Session& s);

// A checkpoint between two steps: with the watch armed and an event pending
// (and the watch not already running), runs the watch.
void CarrierCheckpoint(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CARRIER_WATCH_H_
