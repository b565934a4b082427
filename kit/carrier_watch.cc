#include "kit/carrier_watch.h"

#include "kit/check_time.h"
#include "kit/door_exit.h"
#include "kit/waits.h"
#include "output/display_text.h"

namespace qorvetta {

void CarrierLost(Session& s) {
  if (s.caller.LocalDisplayOn) {
    ClearScreen(s.out, 0);
    // The sysop's screen only: the caller is gone.
    s.screens.local.SetCursor(10, 20);
    s.screens.local.SetColour(12, 0);
    s.screens.local.TeletypeText("Carrier lost ...");
    s.screens.local.SetColour(11, 0);
    s.screens.local.TeletypeText(" Loading " + s.caller.BbsName + "\r\n");
    // The door ends at once: show the sysop the message before it does.
    PresentLocalScreen(s);
  }
  // The clearing above was sent to the dead line too and may have raised the
  // event again; a run of the watch from here ends the door just the same.
  CarrierCheckpoint(s);
  DoorExit(s, ExitMode::kQuiet);
}

bool CallerGone(Session& s) {
  if (!s.caller.LocalMode) return s.line.com.ComNoCarrier() != 0;
  return s.line.com.HangupSignalled() || s.console().TerminalGone();
}

bool CallOver(Session& s) {
  return CallerGone(s) || s.line.com.StopRequested();
}

void EndIfCallOver(Session& s) {
  if (CallOver(s)) CarrierLost(s);
}

void EndIfToldToStop(Session& s) {
  if (s.line.com.StopRequested()) CarrierLost(s);
}

void CarrierWatch(Session& s) { CarrierLost(s); }

void ArmCarrierWatch(Session& s) {
  s.line.com.event.Pending = false;  // events before arming are not remembered
  s.line.com.event.Armed = true;
}

void DisarmCarrierWatch(Session& s) {
  s.line.com.event.Armed = false;
  s.line.com.event.Pending = false;
}

void CarrierCheckpoint(Session& s) {
  CarrierEvent& event = s.line.com.event;
  if (!event.Armed) {
    event.Pending = false;  // ignored, not remembered, while disarmed
  } else if (event.Pending && !event.Running) {
    event.Pending = false;
    event.Running = true;
    CarrierWatch(s);
  }
  // A send stopped because the caller's time ran out.
  if (s.line.com.send_time_up()) TimeExpired(s);
}

}  // namespace qorvetta
