// The two screens every text goes to: the caller's, through the line, and the
// sysop's local screen model, with the output position they share. It is part
// of the kit's session; the output routines take it instead of the whole
// session so that this folder depends only on the layers below it.
#ifndef QORVETTA_OUTPUT_OUTPUT_H_
#define QORVETTA_OUTPUT_OUTPUT_H_

#include <functional>
#include <string>

#include "dropfiles/caller_record.h"
#include "serial/com.h"
#include "terminal/local_screen.h"

namespace qorvetta {

struct Output {
  Output(CallerRecord& caller_record, Com& com_port, LocalScreen& screen,
         const std::string& input_result)
      : caller(caller_record),
        com(com_port),
        local(screen),
        InputResult(input_result) {}

  CallerRecord& caller;  // Ansi, Color, LocalMode, LocalDisplayOn are read
  Com& com;              // the caller's side
  LocalScreen& local;    // the sysop's side
  const std::string& InputResult;  // the kit's last input (NewLines reads it)

  int CursorRow = 1;         // 1..23
  int CursorColumn = 1;      // 1..80
  bool LiteralOnce = false;  // the next DisplayText shows codes literally

  // Repaints the sysop status line (ClearScreen calls it); set by the kit.
  std::function<void()> ShowStatusLine;

  // While the local display is off, what the caller is shown is kept here
  // instead (rows 1-23), so that turning the display on again can show it.
  LocalScreen* hidden = nullptr;
};

// The model the sysop's side of the output goes to: the local screen while
// the display is on, else the hidden copy (nullptr when none is kept).
inline LocalScreen* SysopSide(Output& out) {
  return out.caller.LocalDisplayOn ? &out.local : out.hidden;
}

}  // namespace qorvetta

#endif  // QORVETTA_OUTPUT_OUTPUT_H_
