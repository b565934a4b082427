#include "kit/chat_and_shell.h"

#include "kit/carrier_watch.h"
#include "kit/input_line.h"
#include "kit/prompts.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "output/box.h"
#include "output/display_text.h"

namespace qorvetta {

namespace {

// What chat and shell put back when they end. A press-Enter prompt's
// line suppression belongs to the interrupted field: it is kept for it and
// is off meanwhile, so that the first chat line ends with a line break.
struct SavedState {
  explicit SavedState(Session& s)
      : row(s.out.CursorRow),
        column(s.out.CursorColumn),
        text(s.input.InputResult),
        suppress_new_line(s.input.SuppressNewLine) {
    SaveScreen(s.out, copy);
    s.input.SuppressNewLine = false;
  }
  ScreenCopy copy{};
  int row;
  int column;
  std::string text;
  bool suppress_new_line;
};

// Repaints the saved screen, puts the output position back on both sides
// and hands the interrupted field its text again.
void Restore(Session& s, const SavedState& saved) {
  RepaintScreen(s, saved.copy);
  CarrierCheckpoint(s);
  s.out.CursorRow = saved.row;
  s.out.CursorColumn = saved.column;
  DisplayText(s.out, "",
              {.foreground = 15, .row = saved.row, .column = saved.column});
  s.input.InputResult = saved.text;
  s.input.SuppressNewLine = saved.suppress_new_line;
}

// Takes the terminal back from the shell on every way out.
class ConsoleSuspension {
 public:
  explicit ConsoleSuspension(Console& console)
      : console_(console), fd_(console.Suspend()) {}
  ~ConsoleSuspension() { console_.Resume(); }
  ConsoleSuspension(const ConsoleSuspension&) = delete;
  ConsoleSuspension& operator=(const ConsoleSuspension&) = delete;
  int fd() const { return fd_; }

 private:
  Console& console_;
  int fd_;
};

}  // namespace

void HideCallerScreen(Session& s) { s.screens.hidden = s.screens.local; }

void ShowHiddenCallerScreen(Session& s) {
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= LocalScreen::kColumns; ++column) {
      s.screens.local.PutCell(row, column,
                              s.screens.hidden.GetCell(row, column));
    }
  }
  s.screens.local.SetCursor(s.screens.hidden.cursor_row(),
                            s.screens.hidden.cursor_column());
}

InputArguments ChatLineField() {
  return {.EchoForeground = 10, .AutoEnter = true, .PromptForeground = 11};
}

void SysopChat(Session& s) {
  CallerRecord& c = s.caller;
  const bool display_was_on = c.LocalDisplayOn;
  // The screen saved and repainted afterwards is the caller's, even when
  // the sysop's display was off.
  if (!display_was_on) ShowHiddenCallerScreen(s);
  c.LocalDisplayOn = true;
  const SavedState saved(s);
  ClearScreen(s.out, 0);
  DisplayText(s.out, "Sysop CHAT active at " + ClockHhMm(s.Now()),
              {.foreground = 15, .new_line = true});
  const int chat_start_minute = MinuteOfDay(s.Now());
  s.input.ChatActive = true;
  s.out.CursorRow = 3;
  s.out.CursorColumn = 1;
  s.screens.local.SetCursor(3, 1);
  CarrierCheckpoint(s);

  const InputArguments line = ChatLineField();
  while (s.input.InputResult != "\x1b") {
    InputLine(s, line);
    s.screens.local.SetCursor(s.out.CursorRow, s.out.CursorColumn);
    CarrierCheckpoint(s);
  }

  s.input.InputResult.clear();
  NewLines(s.out, 2);
  DisplayText(s.out, "Sysop CHAT ended at " + ClockHhMm(s.Now()),
              {.foreground = 15, .new_line = true});
  // The chat's minutes are given back to the caller.
  const int chat_minutes =
      MinutesSince(chat_start_minute, MinuteOfDay(s.Now()));
  s.caller.SysopTimeAdjust -= chat_minutes;
  ShowStatusLine(s);
  CarrierCheckpoint(s);

  s.input.ChatActive = false;
  c.LocalDisplayOn = display_was_on;
  if (!c.LocalDisplayOn) {
    HideCallerScreen(s);
    s.screens.local.SetColour(7, 0);
    s.screens.local.SetWindow(1, 25);
    s.screens.local.ClearAll();
  }
  PressEnter(s);
  CarrierCheckpoint(s);
  Restore(s, saved);
}

void SysopShell(Session& s) {
  const SavedState saved(s);
  const std::string message = "Sysop has exited to DOS ...";
  if (s.out.CursorRow >= 23) {
    // At the bottom row (a press-Enter prompt): the message takes that row
    // in place of the prompt. Line breaks from there would scroll the
    // caller's screen and bring the output back up onto the prompt's text.
    ClearToEol(s.out, 23, 1, 0);
    DisplayText(s.out, message, {.foreground = 12, .row = 23, .column = 1});
  } else {
    NewLines(s.out, 1);
    DisplayText(s.out, message, {.foreground = 12, .new_line = true});
    NewLines(s.out, 1);
  }
  CarrierCheckpoint(s);

  s.screens.local.SetWindow(1, 25);
  s.screens.local.ClearWindow();
  PresentLocalScreen(s);
  {
    // The door waits for the shell: nothing is read, no time check runs.
    // Without a terminal there is no shell to run, and the door goes on.
    ConsoleSuspension suspension(s.console());
    // A door told to stop hangs the shell up rather than wait for it.
    if (suspension.fd() >= 0) {
      WhileDoing("starting the sysop's shell (F5)", [&] {
        s.runner().RunInteractiveShell(suspension.fd(), s.console().ShellTerm(),
                                       s.line.com.StopFd());
      });
    }
  }
  s.screens.local.ClearWindow();
  s.timers.LastActivity = SecondsOfDay(s.Now());
  CarrierCheckpoint(s);

  ClearScreen(s.out, 0);
  NewLines(s.out, 2);
  DisplayText(s.out, "I'm back. Thanks for waiting!",
              {.foreground = 11, .new_line = true, .centre = true});
  PressEnter(s);
  CarrierCheckpoint(s);
  Restore(s, saved);
}

void RepaintScreen(Session& s, const ScreenCopy& copy) {
  ClearScreen(s.out, 0);
  for (int row = 1; row <= 23; ++row) {
    std::string run;
    int run_attribute = -1;
    const auto flush = [&] {
      if (run.empty()) return;
      DisplayText(s.out, run,
                  {.foreground = run_attribute & 0x0F,
                   .background = (run_attribute >> 4) & 0x07,
                   .blink = ((run_attribute >> 7) & 1) != 0});
      run.clear();
    };
    for (int column = 1; column <= 80; ++column) {
      const uint16_t cell =
          copy[static_cast<size_t>((row - 1) * 80 + column - 1)];
      const int attribute = cell >> 8;
      if (attribute != run_attribute) {
        flush();
        run_attribute = attribute;
      }
      run.push_back(static_cast<char>(cell & 0xFF));
    }
    flush();
    if (row < 23) NewLines(s.out, 1);
  }
}

}  // namespace qorvetta
