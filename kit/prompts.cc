#include "kit/prompts.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

#include "kit/carrier_watch.h"
#include "kit/input_line.h"
#include "kit/waits.h"
#include "output/box.h"
#include "output/display_text.h"

namespace qorvetta {

namespace {

// While the line still carries a prompt, how often the door looks whether
// it has been taken: the word that it has (a TCP acknowledgement, a serial
// port's transmitter going empty) wakes no wait.
constexpr std::chrono::milliseconds kTakenPoll{10};
// A line that takes nothing of it for this long (held by XOFF or CTS, a
// caller's side that stopped reading) is waited for no longer: the prompt's
// field then takes what comes, and its sends find out whether the caller is
// still there.
constexpr std::chrono::seconds kTakenStall{5};

// One of the two press-Enter prompts.
struct EnterPrompt {
  const char* ansi_text;   // centred on row 23, colour codes on
  int plain_indent;        // blanks before the text without ANSI
  const char* plain_text;  // for a terminal without ANSI
  bool plain_new_line;     // a line break after the text without ANSI
  // Row 23 is cleared before the output position is remembered (which then
  // comes back on row 23 with a remote caller), not after it.
  bool clear_before_remembering;
  // The field it waits in; nothing typed is echoed.
  int max_length;
  int echo_foreground;
  bool auto_enter;
};

constexpr EnterPrompt kContinue = {
    .ansi_text = " Press (%}ENTER}) to Continue ",
    .plain_indent = 27,
    .plain_text = " Press (ENTER) to Continue ",
    .plain_new_line = false,
    .clear_before_remembering = false,
    .max_length = 80,
    .echo_foreground = 0,
    .auto_enter = false};
constexpr EnterPrompt kContinueOrExit = {
    .ansi_text = " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
    .plain_indent = 20,
    .plain_text = "Press (ENTER) to Continue or (E) to Exit",
    .plain_new_line = true,
    .clear_before_remembering = true,
    .max_length = 1,
    .echo_foreground = 10,
    .auto_enter = true};

void WaitAtPrompt(Session& s, const EnterPrompt& p) {
  Output& out = s.out;
  if (out.CursorRow == 23) {
    NewLines(out, 1);
  } else if (p.clear_before_remembering) {
    ClearToEol(out, 23, 1, 0);
  }
  CarrierCheckpoint(s);
  const bool ansi = s.caller.Ansi;
  const int saved_row = out.CursorRow;
  const int saved_column = out.CursorColumn;
  if (ansi) {
    if (!p.clear_before_remembering) ClearToEol(out, 23, 1, 0);
    DiscardTypeAhead(s, [&] {
      DisplayText(out, p.ansi_text,
                  {.foreground = 12,
                   .row = 23,
                   .column = 1,
                   .centre = true,
                   .codes = true});
    });
  } else {
    if (out.CursorRow < 23) NewLines(out, 1);
    DiscardTypeAhead(s, [&] {
      DisplayText(
          out,
          std::string(static_cast<size_t>(p.plain_indent), ' ') + p.plain_text,
          {.foreground = 15, .new_line = p.plain_new_line});
    });
  }
  CarrierCheckpoint(s);
  s.input.SuppressNewLine = true;
  InputArguments field;
  field.MaxLength = p.max_length;
  field.TimeLimitSeconds = 0;
  field.EchoForeground = p.echo_foreground;
  field.EchoBackground = 0;
  field.AutoEnter = p.auto_enter;
  field.PromptForeground = 11;
  field.PromptBackground = 0;
  field.Echo = false;
  InputLine(s, field);
  CarrierCheckpoint(s);
  if (ansi) {
    ClearToEol(out, 23, 1, 0);
    out.CursorRow = saved_row;
    out.CursorColumn = saved_column;
  }
}

}  // namespace

void PressEnter(Session& s) { WaitAtPrompt(s, kContinue); }

void PressEnterOrExit(Session& s) { WaitAtPrompt(s, kContinueOrExit); }

void ClearInput(Session& s, InputSides sides) {
  if (sides != InputSides::kLocalKeyboard) s.line.com.ComPurgeInput();
  if (sides != InputSides::kLine) s.console().DiscardKeys();
}

void DiscardTypeAhead(Session& s, const std::function<void()>& show_prompt) {
  if (s.caller.LocalMode || !s.line.com.is_open()) {
    show_prompt();
    return;
  }
  // What came before the prompt goes out was typed before the caller could
  // see it, and so is what comes while the line still carries it. Emptied
  // before, not after, so that a key pressed the moment the prompt shows is
  // never among what is dropped.
  ClearInput(s, InputSides::kLine);
  show_prompt();
  size_t untaken = s.line.com.DiscardInputWhileUntaken();
  if (untaken == 0) return;
  PresentLocalScreen(s);
  const std::array<int, 3> fds = {s.line.com.WaitFd(), s.line.com.StopFd(),
                                  s.line.com.HangupFd()};
  auto taken_at = s.clock().Monotonic();
  while (untaken > 0) {
    // The prompt's field ends a call that is over.
    if (CallOver(s)) return;
    if (s.clock().Monotonic() - taken_at >= kTakenStall) return;
    s.clock().Wait(fds, kTakenPoll);
    const size_t left = s.line.com.DiscardInputWhileUntaken();
    if (left < untaken) taken_at = s.clock().Monotonic();
    untaken = left;
  }
}

}  // namespace qorvetta
