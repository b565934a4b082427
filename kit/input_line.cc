#include "kit/input_line.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kit/carrier_watch.h"
#include "kit/chat_and_shell.h"
#include "kit/check_time.h"
#include "kit/door_exit.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "output/display_text.h"
#include "terminal/scan_codes.h"

namespace qorvetta {

namespace {

constexpr int kMaxWrapLines = 20;
constexpr char kEscCharacter = 27;

// Key codes of the sysop's keys.
enum SysopKey : uint16_t {
  kKeyEsc = 27,
  kKeyAltX = ExtendedKeyCode(scan::kAltX),
  kKeyAltN = ExtendedKeyCode(scan::kAltN),
  kKeyF3 = ExtendedKeyCode(scan::kF3),
  kKeyF4 = ExtendedKeyCode(scan::kF4),
  kKeyF5 = ExtendedKeyCode(scan::kF5),
  kKeyF7 = ExtendedKeyCode(scan::kF7),
  kKeyF8 = ExtendedKeyCode(scan::kF8),
  kKeyF9 = ExtendedKeyCode(scan::kF9),
  kKeyF10 = ExtendedKeyCode(scan::kF10),
  kKeyHome = ExtendedKeyCode(scan::kHome),
  kKeyUp = ExtendedKeyCode(scan::kUp),
  kKeyLeft = ExtendedKeyCode(scan::kLeft),
  kKeyRight = ExtendedKeyCode(scan::kRight),
  kKeyDown = ExtendedKeyCode(scan::kDown),
};

uint8_t FirstByte(const std::string& key) {
  return static_cast<uint8_t>(key[0]);
}

// A text greater than the single character 31, byte by byte: excludes the
// empty text, control characters and every extended key (zero byte first).
bool Printable(const std::string& key) {
  if (key.empty()) return false;
  return FirstByte(key) > 31 || (FirstByte(key) == 31 && key.size() > 1);
}

bool IsKey(const std::string& key, char c) {
  return key.size() == 1 && key[0] == c;
}

// Backspace, or DEL, which xterm-class terminals, PuTTY and telnet send for
// it.
bool IsBackspace(const std::string& key) {
  return IsKey(key, '\b') || IsKey(key, '\x7f');
}

int32_t Now(const Session& s) { return SecondsOfDay(s.Now()); }

void ToggleNextFlag(Session& s, const char* flag) {
  s.caller.SysopNextFlag = s.caller.SysopNextFlag == flag ? " " : flag;
  if (s.caller.LocalDisplayOn) ShowStatusLine(s);
}

// F9: the local display on (status line drawn afresh) or off (cleared).
void ToggleLocalDisplay(Session& s) {
  LocalScreen& local = s.screens.local;
  if (!s.caller.LocalDisplayOn) {
    s.caller.LocalDisplayOn = true;
    local.SetWindow(1, 25);
    local.SetCursor(24, 1);
    local.SetCursorVisible(true);
    local.SetColour(0, 7);
    local.Print(std::string(80, ' '));
    local.SetCursor(25, 1);
    local.Print(std::string(80, ' '));
    local.SetColour(7, 0);
    local.SetWindow(1, 23);
    local.SetCursor(1, 1);
    local.SetCursorVisible(true);
    ShowStatusLine(s);
    // The caller's screen as it is now, not a blank one until the next.
    ShowHiddenCallerScreen(s);
  } else {
    HideCallerScreen(s);
    s.caller.LocalDisplayOn = false;
    local.SetWindow(1, 25);
    local.SetColour(7, 0);
    local.SetCursor(1, 1);
    local.SetCursorVisible(false);
    local.ClearAll();
  }
}

// The sysop's keys, each an action on the session that tells whether the
// field's call ends (Esc in chat). They come from the local keyboard only.
bool GiveFiveMinutes(Session& s) {
  s.caller.SysopTimeAdjust -= 5;
  ShowStatusLine(s);
  return false;
}

bool TakeFiveMinutes(Session& s) {
  s.caller.SysopTimeAdjust += 5;
  ShowStatusLine(s);
  return false;
}

bool LowerLevel(Session& s) {
  --s.caller.SecurityLevel;
  ShowStatusLine(s);
  return false;
}

bool RaiseLevel(Session& s) {
  ++s.caller.SecurityLevel;
  ShowStatusLine(s);
  return false;
}

bool HelpLine(Session& s) {
  ShowHelpLine(s);
  return false;
}

// F3, F4 and F7: the help line drawn afresh with the new mark.
template <bool CallerRecord::*flag>
bool ToggleMark(Session& s) {
  s.caller.*flag = !(s.caller.*flag);
  s.screens.HelpLineShown = false;
  ShowHelpLine(s);
  return false;
}

bool Shell(Session& s) {
  SysopShell(s);
  return false;
}

[[noreturn]] bool Dump(Session& s) { DoorExit(s, ExitMode::kGoodbye); }

bool LocalDisplay(Session& s) {
  ToggleLocalDisplay(s);
  return false;
}

bool Chat(Session& s) {
  if (!s.input.ChatActive) SysopChat(s);
  return false;
}

// Esc: the end of the chat's line, which ends the chat.
bool EndChat(Session& s) {
  if (!s.input.ChatActive) return false;
  s.input.InputResult.assign(1, kEscCharacter);
  return true;
}

// Alt-X and Alt-N: the PCBoard kinds' sysop flag (the help line's "DOS" and
// "NEXT").
template <const char* flag>
bool NextFlag(Session& s) {
  if (PcboardKind(s.caller.DropFileKind)) ToggleNextFlag(s, flag);
  return false;
}

constexpr char kAltXFlag[] = "X";
constexpr char kAltNFlag[] = "N";

struct SysopKeyBinding {
  SysopKey code;
  bool (*action)(Session& s);
};

constexpr SysopKeyBinding kSysopKeys[] = {
    {kKeyUp, GiveFiveMinutes},
    {kKeyDown, TakeFiveMinutes},
    {kKeyLeft, LowerLevel},
    {kKeyRight, RaiseLevel},
    {kKeyHome, HelpLine},
    {kKeyF3, ToggleMark<&CallerRecord::PrinterOn>},
    {kKeyF4, ToggleMark<&CallerRecord::PageBell>},
    {kKeyF5, Shell},
    {kKeyF7, ToggleMark<&CallerRecord::CallerAlarm>},
    {kKeyF8, Dump},
    {kKeyF9, LocalDisplay},
    {kKeyF10, Chat},
    {kKeyEsc, EndChat},
    {kKeyAltX, NextFlag<kAltXFlag>},
    {kKeyAltN, NextFlag<kAltNFlag>},
};

// Acts on a key of the local keyboard; true when the field's call ends.
bool ActOnSysopKey(Session& s, const std::string& key) {
  const uint16_t code = KeyCode(key);
  for (const SysopKeyBinding& binding : kSysopKeys) {
    if (binding.code == code) return binding.action(s);
  }
  return false;
}

// One call's field: the wrap buffer and where typing began. The text itself
// is s.input.InputResult, which chat and shell save and put back.
class Field {
 public:
  Field(Session& s, const InputArguments& args) : s_(s), args_(args) {}

  // Runs the call to one of its ends.
  void Run();

 private:
  size_t Length() const {
    return wrapped_length_ + s_.input.InputResult.size();
  }
  bool Full() const {
    return args_.MaxLength > 0 &&
           Length() >= static_cast<size_t>(args_.MaxLength);
  }
  // What woke the field for a pass: input (or a hang-up) may be waiting, or
  // the clock alone, when nothing is and the line has not hung up; then the
  // line and the keyboard are not read.
  enum class Wake { kMaybeInput, kClock };
  // What a pass came to: the call ended, a byte or a key was taken, or
  // neither.
  enum class PassEnd { kCallEnded, kTookInput, kNothing };
  PassEnd Pass(Wake wake);
  // A pass's share that needs no input: the status refreshes slept through,
  // the time checks, the half-minute refresh, and the end of a call that is
  // over.
  void TimedChecks(Wake wake);
  // Seconds from `now` to the next second in which a pass acts with no input.
  int32_t SecondsToNextTimedPass(const LocalTime& now) const;
  // Seconds from `now` to the next half-minute second whose status refresh
  // must be made in its own second, or `within` when none comes before it.
  int32_t SecondsToStatusRefresh(const LocalTime& now, int32_t within) const;
  // Makes the status refreshes of the half-minute seconds the field slept
  // through, each as of its own second; true when it made any.
  bool MakeUpStatusRefreshes();
  // Types one printable key; true when the field ended on being full.
  bool TypeCharacter(const std::string& line_key, const std::string& local_key);
  void Backspace();
  void WordWrap();
  void EndOfInput();

  Session& s_;
  const InputArguments& args_;
  std::vector<std::string> wrap_lines_;
  size_t wrapped_length_ = 0;
  int start_column_ = 1;
  int32_t start_time_ = 0;
  int32_t status_refreshed_at_ = -1;  // the second of day last refreshed
  // A sleep that may pass half-minute seconds by: the second of day it began
  // in (-1: none) and the seconds it was to last.
  int32_t asleep_since_ = -1;
  int32_t planned_sleep_ = 0;
};

void Field::Run() {
  s_.screens.local.SetCursorVisible(true);
  s_.input.InputResult.clear();
  s_.timers.LastActivity = start_time_ = Now(s_);
  std::string prompt = args_.Prompt;
  DisplayText(s_.out, prompt,
              {.foreground = args_.PromptForeground,
               .background = args_.PromptBackground,
               .row = args_.PromptRow,
               .column = args_.PromptColumn,
               .codes = true});
  start_column_ = s_.out.CursorColumn;
  Wake wake = Wake::kMaybeInput;
  for (;;) {
    const PassEnd end = Pass(wake);
    if (end == PassEnd::kCallEnded) return;
    wake = Wake::kMaybeInput;
    if (end == PassEnd::kTookInput) continue;
    // Nothing arrived: sleep until input or the first second at which one of
    // the clock's checks comes out differently. A pass in any second before
    // it would do nothing.
    const LocalTime now = s_.Now();
    const int32_t seconds = SecondsToNextTimedPass(now);
    if (s_.console().ShowsNothing()) {
      asleep_since_ = SecondsOfDay(now);
      planned_sleep_ = seconds;
    }
    wake = WaitForInputOrSecond(s_, now, seconds) ? Wake::kMaybeInput
                                                  : Wake::kClock;
  }
}

int32_t Field::SecondsToNextTimedPass(const LocalTime& now) const {
  const int32_t second = SecondsOfDay(now);
  int32_t seconds =
      SecondsUntilCheckTimeActs(s_, s_.timers.LastActivity, second);
  if (args_.TimeLimitSeconds != 0) {
    const int32_t elapsed = SecondsSince(start_time_, second);
    seconds = std::min(
        seconds, std::max(1, std::abs(args_.TimeLimitSeconds) + 1 - elapsed));
  }
  return std::min(seconds, SecondsToStatusRefresh(now, seconds));
}

int32_t Field::SecondsToStatusRefresh(const LocalTime& now,
                                      int32_t within) const {
  const int32_t next = 30 - SecondsOfDay(now) % 30;
  if (!s_.console().ShowsNothing()) return next;
  // Nobody sees the status line: a refresh matters in its own second only
  // when it brings the caller's minutes under 2 (the time runs out in the
  // next second); the others are made up when the field wakes. An hour at
  // most, so that no sleep spans a day.
  constexpr int32_t kLongestSleep = 3600;
  within = std::min(within, kLongestSleep);
  for (int32_t k = next; k < within; k += 30) {
    if (MinutesLeftAt(s_, SecondsAfter(now, k)) < 2) return k;
  }
  return within;
}

bool Field::MakeUpStatusRefreshes() {
  if (asleep_since_ < 0) return false;
  const LocalTime now = s_.Now();
  const int32_t slept = SecondsSince(asleep_since_, SecondsOfDay(now));
  // Strictly after the second the sleep began in (a refresh there was made
  // or missed before it), strictly before this one (made by this pass).
  bool made = false;
  for (int32_t k = 30 - asleep_since_ % 30; k < slept && k <= planned_sleep_;
       k += 30) {
    ShowStatusLineAt(s_, SecondsAfter(now, k - slept));
    made = true;
  }
  asleep_since_ = -1;
  return made;
}

void Field::TimedChecks(Wake wake) {
  // First what the skipped passes would have done: nothing came between.
  const bool made_up = MakeUpStatusRefreshes();
  CheckTime(s_, s_.timers.LastActivity);
  CarrierCheckpoint(s_);

  const int32_t now = Now(s_);
  // Once in each half-minute second, however many passes fall in it.
  if (now % 30 == 0 && now != status_refreshed_at_) {
    ShowStatusLine(s_);
    status_refreshed_at_ = now;
  }
  CarrierCheckpoint(s_);

  if (wake == Wake::kMaybeInput) {
    EndIfCallOver(s_);
  } else {
    EndIfToldToStop(s_);
  }

  // Whoever woke a console that showed nothing (a sysop attaching) gets the
  // screen as it is now, not as it was before the sleep.
  if (made_up) PresentLocalScreen(s_);
}

Field::PassEnd Field::Pass(Wake wake) {
  TimedChecks(wake);

  const bool look_at_input = wake == Wake::kMaybeInput;
  bool took_input = false;
  std::string line_key;
  if (!s_.caller.LocalMode && look_at_input) {
    const int byte = s_.line.com.ComReceiveByte();
    // A NUL byte is no key, but the bytes behind it may already have been
    // read off the device: going to sleep now would leave them waiting.
    if (s_.line.com.took_byte()) took_input = true;
    line_key.assign(1, static_cast<char>(byte));
    if (s_.line.FossilMode && line_key == "*") line_key.clear();
  }
  const std::string local_key =
      look_at_input ? s_.console().ReadKey() : std::string();
  if (!local_key.empty()) took_input = true;

  if (IsBackspace(line_key) || IsBackspace(local_key)) {
    Backspace();
  } else if (IsKey(line_key, '\r') || IsKey(local_key, '\r')) {
    EndOfInput();
    return PassEnd::kCallEnded;
  } else if (Printable(line_key) || Printable(local_key)) {
    if (TypeCharacter(line_key, local_key)) return PassEnd::kCallEnded;
  }
  CarrierCheckpoint(s_);

  // Keys from the line never act as sysop keys.
  if (!local_key.empty()) {
    s_.timers.LastActivity = Now(s_);
    if (ActOnSysopKey(s_, local_key)) return PassEnd::kCallEnded;
    CarrierCheckpoint(s_);
  }

  if (args_.TimeLimitSeconds != 0) {
    const int32_t elapsed = SecondsSince(start_time_, Now(s_));
    if (elapsed > std::abs(args_.TimeLimitSeconds)) {
      s_.input.InputResult = "-1";
      return PassEnd::kCallEnded;
    }
  }
  return took_input ? PassEnd::kTookInput : PassEnd::kNothing;
}

bool Field::TypeCharacter(const std::string& line_key,
                          const std::string& local_key) {
  const bool local_single = local_key.size() == 1;
  if ((!line_key.empty() && FirstByte(line_key) > 127) ||
      (local_single && FirstByte(local_key) > 127)) {
    return false;
  }
  Output& out = s_.out;
  s_.timers.LastActivity = Now(s_);
  out.LiteralOnce = true;
  if (!args_.AutoEnter && Full()) {
    // Refused: the caller hears a bell; nothing is shown locally.
    DisplayText(out, "", {.foreground = 15, .beep = true});
    return false;
  }
  // The sysop's key wins a pass that both sides typed in.
  const std::string typed =
      local_single && Printable(local_key) ? local_key : line_key;
  if (args_.Echo) {
    DisplayText(out, typed,
                {.foreground = args_.EchoForeground,
                 .background = args_.EchoBackground});
  }
  out.LiteralOnce = false;
  s_.input.InputResult += typed;
  // Nothing echoed, nothing moved: only an echoed line wraps.
  if (args_.Echo && out.CursorColumn >= 80) WordWrap();
  if (args_.AutoEnter && Full()) {
    EndOfInput();
    return true;
  }
  return false;
}

void Field::Backspace() {
  Output& out = s_.out;
  std::string& text = s_.input.InputResult;
  if (!text.empty()) {
    if (SysopSide(out) != nullptr) {
      LocalBackspace(s_, out.CursorRow, out.CursorColumn);
    } else {
      // No local cursor to read: step back on the output position, so that
      // the caller's next echo lands where the erased character was.
      if (out.CursorColumn > 1) {
        --out.CursorColumn;
      } else if (out.CursorRow > 1) {
        --out.CursorRow;
        out.CursorColumn = 80;
      }
    }
    if (!s_.caller.LocalMode) s_.line.com.ComSendString("\b \b");
    text.pop_back();
    s_.screens.local.SetCursor(out.CursorRow, out.CursorColumn);
    s_.screens.local.SetCursorVisible(true);
  }
  if (text.empty() && !wrap_lines_.empty()) {
    text = wrap_lines_.back();
    wrap_lines_.pop_back();
    const int length = static_cast<int>(text.size());
    out.CursorColumn =
        wrap_lines_.empty() ? start_column_ + length : length + 1;
    --out.CursorRow;
    DisplayText(
        out, "",
        {.foreground = 15, .row = out.CursorRow, .column = out.CursorColumn});
    wrapped_length_ = 0;
    for (const std::string& line : wrap_lines_) wrapped_length_ += line.size();
  }
}

void Field::WordWrap() {
  std::string& text = s_.input.InputResult;
  const size_t blank = text.rfind(' ');
  // A word longer than the row runs on; so does a line past the buffer's
  // last slot: nothing typed is lost.
  if (blank == std::string::npos ||
      wrap_lines_.size() >= static_cast<size_t>(kMaxWrapLines)) {
    return;
  }
  Output& out = s_.out;
  const std::string tail = text.substr(blank + 1);
  wrap_lines_.push_back(text.substr(0, blank + 1));
  wrapped_length_ += blank + 1;
  out.CursorColumn -= static_cast<int>(tail.size());
  out.LiteralOnce = true;
  DisplayText(out, std::string(tail.size(), ' '),
              {.foreground = args_.EchoForeground,
               .background = args_.EchoBackground,
               .row = out.CursorRow,
               .column = out.CursorColumn,
               .new_line = true});
  out.LiteralOnce = true;
  DisplayText(out, tail,
              {.foreground = args_.EchoForeground,
               .background = args_.EchoBackground,
               .row = out.CursorRow,
               .column = out.CursorColumn});
  text = tail;
}

void Field::EndOfInput() {
  if (s_.input.SuppressNewLine) {
    s_.input.SuppressNewLine = false;
  } else {
    NewLines(s_.out, 1);
  }
  if (!wrap_lines_.empty()) {
    std::string whole;
    for (const std::string& line : wrap_lines_) whole += line;
    s_.input.InputResult = whole + s_.input.InputResult;
  }
}

}  // namespace

void InputLine(Session& s, const InputArguments& args) {
  Field field(s, args);
  field.Run();
}

uint16_t KeyCode(std::string_view key) {
  const unsigned first = key.empty() ? 0 : static_cast<uint8_t>(key[0]);
  const unsigned second = key.size() < 2 ? 0 : static_cast<uint8_t>(key[1]);
  return static_cast<uint16_t>(first + 256 * second);
}

void LocalBackspace(Session& s, int& row, int& column) {
  // With the display off the erase goes to the hidden copy of the caller's
  // screen, which the display shows when it comes back on.
  LocalScreen* side = SysopSide(s.out);
  LocalScreen& local = side != nullptr ? *side : s.screens.local;
  int r = local.cursor_row();
  int c = local.cursor_column();
  if (c > 1) {
    --c;
  } else if (r > 1) {
    --r;
    c = LocalScreen::kColumns;
  }
  local.SetCursor(r, c);
  local.Teletype(' ');
  row = r;
  column = c;
}

}  // namespace qorvetta
