#include "kit/check_time.h"

#include "kit/carrier_watch.h"
#include "kit/door_exit.h"
#include "kit/door_line.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "screen/display_text.h"

namespace qorvetta {

namespace {

constexpr int kDefaultKeyboardTimeout = 300;

bool InResetWindow(int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

// "Keyboard timeout after 5.0 minutes . . ." for 300 seconds.
std::string TimeoutMessage(int timeout_seconds) {
  const int fraction = timeout_seconds % 60 * 100 / 60;
  std::string fraction_text = std::to_string(fraction);
  if (fraction >= 1 && fraction <= 9) fraction_text.insert(0, 1, '0');
  return "Keyboard timeout after " + std::to_string(timeout_seconds / 60) +
         "." + fraction_text + " minutes . . .";
}

// Closes the line and opens it again as start-up did, while the caller stays
// connected; a carrier gone by then ends the door.
void ResetLine(Session& s) {
  DisarmCarrierWatch(s);
  s.com.ComClose();
  Delay(s, 2);
  ReopenDoorLine(s);
  if (s.com.ComNoCarrier()) CarrierLost(s);
  ArmCarrierWatch(s);
  s.caller.LocalMode = 0;
}

}  // namespace

void WatchTimeDuringSends(Session& s) {
  s.com.SetSendTimeLimit([&s] { return MinutesLeftAt(s, s.Now()) < 2; });
}

void TimeExpired(Session& s) {
  // The message itself must go out, and the drop file gets the minutes as
  // they are now.
  s.com.SetSendTimeLimit(nullptr);
  ShowStatusLine(s);
  NewLines(s.out, 1);
  DisplayText(s.out, "Sorry, but your time has expired!",
              {.foreground = 12, .beep = 1, .new_line = 1, .centre = 1});
  CarrierCheckpoint(s);
  DoorExit(s, "Y");
}

void CheckTime(Session& s, int32_t& last_activity) {
  const int32_t now = SecondsOfDay(s.Now());
  if (last_activity < 1) last_activity = now;
  const int32_t idle = SecondsSince(last_activity, now);
  if (s.KeyboardTimeout < 60) s.KeyboardTimeout = kDefaultKeyboardTimeout;

  if (idle > s.KeyboardTimeout) {
    NewLines(s.out, 2);
    DisplayText(s.out, TimeoutMessage(s.KeyboardTimeout),
                {.foreground = 12, .beep = 1, .new_line = 1, .centre = 1});
    CarrierCheckpoint(s);
    Delay(s, 3);
    CarrierCheckpoint(s);
    DoorExit(s, "Y");
  }
  if (s.caller.MinutesLeftNow < 2 || s.com.send_time_up()) TimeExpired(s);
  s.local.SetCursor(s.out.CursorRow, s.out.CursorColumn);
  if (InResetWindow(idle) && s.caller.LocalMode == 0) ResetLine(s);
}

}  // namespace qorvetta
