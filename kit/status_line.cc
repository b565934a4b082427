/*
 * Draws the two sysop rows below the session's text window and computes the caller's minutes shown
 * there. Both drawing routines blank rows 24 and 25, print their fields at fixed columns, and then
 * hand the local screen back to the text window. The minutes are worked out and stored before any
 * drawing, so they stay current with the local display off. The status line and the help line
 * share the rows, and HelpLineShown records which of them Home should bring up next.
 */
#include "kit/status_line.h"

#include <string_view>

namespace qorvetta {

namespace {

constexpr std::string_view kBlankRow =
    "                                        "
    "                                        ";

// Both rows black on light grey, the window widened to take them.
void BlankStatusRows(LocalScreen& local) {
  local.SetWindow(1, 25);
  local.SetCursor(24, 1);
  local.SetCursorVisible(false);
  local.SetColour(0, 7);
  local.Print(kBlankRow);
  local.SetCursor(25, 1);
  local.Print(kBlankRow);
}

// The node number in yellow on red, padded to two cells when one digit.
void PrintNode(LocalScreen& local, const CallerRecord& c) {
  local.SetColour(14, 4);
  std::string node = std::to_string(c.NodeNumber);
  if (c.NodeNumber < 10) node += ' ';
  local.Print(node);
  local.SetColour(0, 7);
}

// Back to the session's text window, colour and output position.
void RestoreTextWindow(Session& s) {
  LocalScreen& local = s.screens.local;
  local.SetWindow(1, 23);
  local.SetColour(15, 0);
  local.SetCursor(s.out.CursorRow, s.out.CursorColumn);
  local.SetCursorVisible(true);
}

void PrintAt(LocalScreen& local, int row, int column, std::string_view text) {
  local.SetCursor(row, column);
  local.Print(text);
}

// Minutes right-aligned to end in column 73.
void PrintMinutes(LocalScreen& local, int row, long long minutes) {
  if (minutes > 999) {
    PrintAt(local, row, 70, PictureNumber(minutes, "####"));
  } else {
    PrintAt(local, row, 71, PictureNumber(minutes, "###"));
  }
}

// Picks a picture as wide as the number, so 42 gets no padding, while a single digit gets a blank
// on both sides.
std::string TimesOnText(long long times_on) {
  if (times_on >= 10000) return PictureNumber(times_on, "##,###");
  if (times_on >= 1000) return PictureNumber(times_on, "#,###");
  if (times_on >= 100) return PictureNumber(times_on, "###");
  if (times_on >= 10) return PictureNumber(times_on, "##");
  return " " + std::to_string(times_on) + " ";
}

std::string Mark(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

// Only the picture's length and whether it holds a comma matter, not where the commas stand. The
// sign and separators count towards the width: -5 in "###" gives " -5", and 123456 in "##,###"
// needs 7 cells and gives "%123,456".
std::string PictureNumber(long long value, const std::string& picture) {
  const bool separators = picture.find(',') != std::string::npos;
  // Negating as unsigned keeps the lowest long long value defined, where a signed negation would
  // overflow.
  const std::string digits =
      std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                               : static_cast<unsigned long long>(value));
  std::string number;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: in 1234, before the 2.
    if (separators && i > 0 && (digits.size() - i) % 3 == 0) number += ',';
    number += digits[i];
  }
  if (value < 0) number.insert(0, 1, '-');
  if (number.size() > picture.size()) return "%" + number;
  return std::string(picture.size() - number.size(), ' ') + number;
}

namespace {

// The minute of the day at `now`, counted on past 1440 when the door started
// before midnight.
int DoorMinute(const Session& s, const LocalTime& now) {
  return s.timers.DoorStartMinute +
         MinutesSince(s.timers.DoorStartMinute, MinuteOfDay(now));
}

// A negative SysopTimeAdjust adds time: 30 minutes left, -10 adjusted and 15 in the door give 25.
Int MinutesLeftIn(const Session& s, int minutes_in_door) {
  const Int left =
      s.caller.MinutesLeft - s.caller.SysopTimeAdjust - minutes_in_door;
  return left < 1 ? 0 : left;
}

}  // namespace

Int MinutesLeftAt(const Session& s, const LocalTime& now) {
  return MinutesLeftIn(s, DoorMinute(s, now) - s.timers.DoorStartMinute);
}

void ShowStatusLine(Session& s) { ShowStatusLineAt(s, s.Now()); }

void ShowStatusLineAt(Session& s, const LocalTime& now) {
  CallerRecord& c = s.caller;
  const int now_minute = DoorMinute(s, now);
  s.timers.MinutesInDoor = now_minute - s.timers.DoorStartMinute;
  c.MinutesUsed = MinutesSince(c.LogonMinute, now_minute);
  c.MinutesLeftNow = MinutesLeftIn(s, s.timers.MinutesInDoor);
  // The minutes above are already stored, so switching the display off stops only the drawing.
  if (!c.LocalDisplayOn) return;

  LocalScreen& local = s.screens.local;
  BlankStatusRows(local);
  // A refresh draws over the help line, so the next Home must show the help again.
  s.screens.HelpLineShown = false;

  local.SetCursor(24, 1);
  PrintNode(local, c);
  const bool error_corrected = !c.LocalMode && c.ErrorCorrected;
  local.Print("(" + c.BaudRate + (error_corrected ? "E" : "") + ") " +
              c.UserName);
  const std::string program = s.program.ProgramName + s.program.ProgramVersion;
  int column = (79 - static_cast<int>(program.size())) / 2;
  // A long user name pushes the program name right, with two blank cells between them.
  if (local.cursor_column() > column) column = local.cursor_column() + 2;
  PrintAt(local, 24, column, program);
  PrintMinutes(local, 24, c.MinutesUsed);
  if (PcboardKind(c.DropFileKind)) {
    local.SetColour(16, 7);  // blinking black
    PrintAt(local, 24, 74, c.SysopNextFlag);
    local.SetColour(0, 7);
  }
  PrintAt(local, 24, 75, c.LogonTime);

  PrintAt(local, 25, 1, c.Ansi ? "G" : "A");
  PrintAt(local, 25, 3, "(" + c.LastCallDate + ")  ");
  PrintAt(local, 25, 15,
          "Sec(" + std::to_string(c.StartSecurityLevel) +
              ")=" + std::to_string(c.SecurityLevel));
  PrintAt(local, 25, 27, "Times On=" + TimesOnText(c.TimesOn));
  local.Print("  Up:Dn=" + std::to_string(c.Uploads) + ":" +
              std::to_string(c.Downloads));
  PrintAt(local, 25, 60, "HOME=Help");
  PrintMinutes(local, 25, c.MinutesLeftNow);
  PrintAt(local, 25, 75, ClockHhMm(now));

  RestoreTextWindow(s);
}

// A toggle: the flag flips even when the local display is off, and going back redraws through
// ShowStatusLine, which also brings the minutes up to date.
void ShowHelpLine(Session& s) {
  CallerRecord& c = s.caller;
  if (s.screens.HelpLineShown) {
    s.screens.HelpLineShown = false;
    if (c.LocalDisplayOn) ShowStatusLine(s);
    return;
  }
  s.screens.HelpLineShown = true;
  if (!c.LocalDisplayOn) return;

  LocalScreen& local = s.screens.local;
  BlankStatusRows(local);
  local.SetCursor(24, 1);
  PrintNode(local, c);
  // The arrow glyphs of codes 24 to 27.
  const std::string up = "\x18", down = "\x19", right = "\x1a", left = "\x1b";
  if (PcboardKind(c.DropFileKind)) {
    local.Print("ALT-N = NEXT   ALT-X = DOS    " + up + " = Time+   " + down +
                " = Time-   " + right + " = Level+   " + left + " = Level-");
  } else {
    local.Print(" " + up + " = Add Time     " + down + " = Subtract Time     " +
                right + " = Add Level     " + left + " = Subtract Level ");
  }
  PrintAt(local, 25, 1,
          "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  "
          "F9=Display  F10=Chat");
  // Columns 12, 24 and 47 are the blanks inside the brackets of the legend above, so a change to
  // its wording moves them.
  PrintAt(local, 25, 12, Mark(c.PrinterOn));
  PrintAt(local, 25, 24, Mark(c.PageBell));
  PrintAt(local, 25, 47, Mark(c.CallerAlarm));

  RestoreTextWindow(s);
}

}  // namespace qorvetta
