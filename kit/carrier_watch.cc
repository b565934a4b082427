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
    s.local.SetCursor(10, 20);
    s.local.SetColour(12, 0);
    s.local.TeletypeText("Carrier lost ...");
    s.local.SetColour(11, 0);
    s.local.TeletypeText(" Loading " + s.caller.BbsName + "\r\n");
    // The door ends at once: show the sysop the message before it does.
    PresentLocalScreen(s);
  }
  // The clearing above was sent to the dead line too and may have raised the
  // event again; a run of the watch from here ends the door just the same.
  CarrierCheckpoint(s);
  DoorExit(s, ExitMode::kQuiet);
}

bool CallerGone(Session& s, bool look_at_line) {
  if (!look_at_line) return false;
  if (!s.caller.LocalMode) return s.com.ComNoCarrier() != 0;
  return s.com.HangupSignalled() || s.console().TerminalGone();
}

void EndIfCallOver(Session& s, bool look_at_line) {
  if (CallerGone(s, look_at_line) || s.com.StopRequested()) CarrierLost(s);
}

void CarrierWatch(Session& s) { CarrierLost(s); }

void ArmCarrierWatch(Session& s) {
  s.com.event.Pending = false;  // events before arming are not remembered
  s.com.event.Armed = true;
}

void DisarmCarrierWatch(Session& s) {
  s.com.event.Armed = false;
  s.com.event.Pending = false;
}

void CarrierCheckpoint(Session& s) {
  CarrierEvent& event = s.com.event;
  if (!event.Armed) {
    event.Pending = false;  // ignored, not remembered, while disarmed
  } else if (event.Pending && !event.Running) {
    event.Pending = false;
    event.Running = true;
    CarrierWatch(s);
  }
  // A send stopped because the caller's time ran out.
  if (s.com.send_time_up()) TimeExpired(s);
}

}  // namespace qorvetta
