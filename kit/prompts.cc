#include "kit/prompts.h"

#include "kit/carrier_watch.h"
#include "kit/input_line.h"
#include "screen/box.h"
#include "screen/display_text.h"

namespace qorvetta {

namespace {

// The field the prompts wait in; nothing typed is echoed.
InputArguments PromptField(int max_length, int echo_foreground,
                           int auto_enter) {
  InputArguments args;
  args.MaxLength = max_length;
  args.TimeLimitSeconds = 0;
  args.EchoForeground = echo_foreground;
  args.EchoBackground = 0;
  args.AutoEnter = auto_enter;
  args.PromptForeground = 11;
  args.PromptBackground = 0;
  args.Echo = 0;
  return args;
}

}  // namespace

void PressEnter(Session& s) {
  Output& out = s.out;
  if (out.CursorRow == 23) NewLines(out, 1);
  CarrierCheckpoint(s);
  const bool ansi = s.caller.Ansi == -1;
  const int saved_row = out.CursorRow;
  const int saved_column = out.CursorColumn;
  if (ansi) {
    ClearToEol(out, 23, 1, 0);
    DisplayText(
        out, " Press (%}ENTER}) to Continue ",
        {.foreground = 12, .row = 23, .column = 1, .centre = 1, .codes = 1});
  } else {
    if (out.CursorRow < 23) NewLines(out, 1);
    DisplayText(out, std::string(27, ' ') + " Press (ENTER) to Continue ",
                {.foreground = 15});
  }
  CarrierCheckpoint(s);
  s.SuppressNewLine = 1;
  InputLine(s, PromptField(80, 0, 0));
  CarrierCheckpoint(s);
  if (ansi) {
    ClearToEol(out, 23, 1, 0);
    out.CursorRow = saved_row;
    out.CursorColumn = saved_column;
  }
}

void PressEnterOrExit(Session& s) {
  Output& out = s.out;
  if (out.CursorRow == 23) {
    NewLines(out, 1);
  } else {
    ClearToEol(out, 23, 1, 0);
  }
  CarrierCheckpoint(s);
  const bool ansi = s.caller.Ansi == -1;
  const int saved_row = out.CursorRow;
  const int saved_column = out.CursorColumn;
  if (ansi) {
    DisplayText(
        out, " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
        {.foreground = 12, .row = 23, .column = 1, .centre = 1, .codes = 1});
  } else {
    if (out.CursorRow < 23) NewLines(out, 1);
    DisplayText(
        out, std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
        {.foreground = 15, .new_line = 1});
  }
  CarrierCheckpoint(s);
  s.SuppressNewLine = 1;
  InputLine(s, PromptField(1, 10, 1));
  CarrierCheckpoint(s);
  if (ansi) {
    ClearToEol(out, 23, 1, 0);
    out.CursorRow = saved_row;
    out.CursorColumn = saved_column;
  }
}

void ClearInput(Session& s, int which) {
  if (which != 2) s.com.ComPurgeInput();
  if (which != 1) s.console().DiscardKeys();
}

}  // namespace qorvetta
