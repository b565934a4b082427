#include "kit/check_time.h"

#include <algorithm>

#include "kit/carrier_watch.h"
#include "kit/door_exit.h"
#include "kit/door_line.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "output/display_text.h"

namespace qorvetta {

namespace {

constexpr int kDefaultKeyboardTimeout = 300;

// Seconds of silence in which each pass resets the line.
struct ResetWindow {
  int32_t first;
  int32_t last;
};
constexpr ResetWindow kResetWindows[] = {{50, 55}, {110, 115}};

bool InResetWindow(int32_t idle) {
  for (const ResetWindow& w : kResetWindows) {
    if (idle >= w.first && idle <= w.last) return true;
  }
  return false;
}

int KeyboardTimeoutOf(const Session& s) {
  return s.timers.KeyboardTimeout < 60 ? kDefaultKeyboardTimeout
                                       : s.timers.KeyboardTimeout;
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
  s.line.com.ComClose();
  Delay(s, 2);
  ReopenDoorLine(s);
  if (s.line.com.ComNoCarrier()) CarrierLost(s);
  ArmCarrierWatch(s);
  s.caller.LocalMode = false;
}

}  // namespace

void WatchTimeDuringSends(Session& s) {
  s.line.com.SetSendTimeLimit([&s] { return MinutesLeftAt(s, s.Now()) < 2; });
}

void TimeExpired(Session& s) {
  // The message itself must go out, and the drop file gets the minutes as
  // they are now.
  s.line.com.SetSendTimeLimit(nullptr);
  ShowStatusLine(s);
  NewLines(s.out, 1);
  DisplayText(
      s.out, "Sorry, but your time has expired!",
      {.foreground = 12, .beep = true, .new_line = true, .centre = true});
  CarrierCheckpoint(s);
  DoorExit(s, ExitMode::kGoodbye);
}

void CheckTime(Session& s, int32_t& last_activity) {
  const int32_t now = SecondsOfDay(s.Now());
  if (last_activity < 1) last_activity = now;
  const int32_t idle = SecondsSince(last_activity, now);
  s.timers.KeyboardTimeout = KeyboardTimeoutOf(s);

  if (idle > s.timers.KeyboardTimeout) {
    NewLines(s.out, 2);
    DisplayText(
        s.out, TimeoutMessage(s.timers.KeyboardTimeout),
        {.foreground = 12, .beep = true, .new_line = true, .centre = true});
    CarrierCheckpoint(s);
    Delay(s, 3);
    CarrierCheckpoint(s);
    DoorExit(s, ExitMode::kGoodbye);
  }
  if (s.caller.MinutesLeftNow < 2 || s.line.com.send_time_up()) TimeExpired(s);
  s.screens.local.SetCursor(s.out.CursorRow, s.out.CursorColumn);
  if (InResetWindow(idle) && !s.caller.LocalMode) ResetLine(s);
}

int32_t SecondsUntilCheckTimeActs(const Session& s, int32_t last_activity,
                                  int32_t now) {
  // No last activity yet: the next call takes its own second as one. Time
  // used up: the next call ends the door.
  if (last_activity < 1 || s.caller.MinutesLeftNow < 2 ||
      s.line.com.send_time_up()) {
    return 1;
  }
  const int32_t idle = SecondsSince(last_activity, now);
  int32_t seconds = std::max(1, KeyboardTimeoutOf(s) + 1 - idle);
  if (!s.caller.LocalMode) {
    for (const ResetWindow& w : kResetWindows) {
      if (idle + 1 <= w.last) {
        seconds = std::min(seconds, std::max(1, w.first - idle));
      }
    }
  }
  return seconds;
}

}  // namespace qorvetta
