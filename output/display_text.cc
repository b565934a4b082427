// DisplayText, ClearScreen and NewLines: the output routines of both sides.
// The caller gets ANSI text (or plain text); the sysop's screen gets the same
// bytes through its console device, so both show the same thing.
#include "output/display_text.h"

#include <algorithm>

#include "output/colour_codes.h"
#include "platform/dos_names.h"

namespace qorvetta {
namespace {

constexpr int kLastTextRow = 23;
constexpr int kLastColumn = 80;

void ChangeCase(std::string& text, CaseChange change) {
  if (change == CaseChange::kUpper) text = UpperCase(text);
  if (change == CaseChange::kLower) text = LowerCase(text);
}

}  // namespace

void DisplayText(Output& out, std::string& text, const Show& show) {
  if (show.row != 0) out.CursorRow = show.row;
  if (show.column != 0) out.CursorColumn = show.column;
  ChangeCase(text, show.case_change);

  std::string coloured =
      AnsiColourSequence(out, show.foreground, show.background) + text;
  if (show.blink) ApplyBlinkMarking(coloured, show.foreground);
  std::string visible = text;
  if (show.codes) {
    if (visible.find_first_of("*%") != std::string::npos) {
      StripColourCodes(visible, 1);
    }
    if (!out.LiteralOnce) {
      InterpretColourCodes(out, coloured, visible, show.foreground,
                           show.background, show.blink);
    }
  }

  out.CursorRow = std::clamp(out.CursorRow, 1, kLastTextRow);
  out.CursorColumn = std::clamp(out.CursorColumn, 1, kLastColumn);
  if (show.centre && visible.size() <= kLastColumn) {
    const int d = kLastColumn - static_cast<int>(visible.size());
    out.CursorColumn = d >= 2 ? d / 2 : 1;
  }

  std::string line_text;
  if (out.caller.Ansi) {
    line_text = "\x1b[" + std::to_string(out.CursorRow) + ";" +
                std::to_string(out.CursorColumn) + "f";
    line_text += out.caller.Color ? coloured : visible;
    line_text += "\x1b[0m";
  } else {
    line_text = visible;
  }

  if (LocalScreen* side = SysopSide(out)) {
    side->SetCursor(out.CursorRow, out.CursorColumn);
    side->Write(line_text);
  }
  if (!out.caller.LocalMode) {
    if (show.beep) line_text.push_back('\a');
    out.com.ComSendString(line_text);
  }

  out.CursorColumn = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(out.CursorColumn) + visible.size(), kLastColumn));
  if (show.new_line) NewLines(out, 1);
  out.local.SetColour(15, 0);
  out.LiteralOnce = false;
}

void DisplayText(Output& out, std::string_view text, const Show& show) {
  std::string copy(text);
  DisplayText(out, copy, show);
}

void ClearScreen(Output& out, int& background) {
  out.CursorRow = 1;
  out.CursorColumn = 1;
  if (background >= 8 && background <= 15) {
    background -= 8;
  } else if (background >= 16 && background <= 23) {
    background -= 16;
  } else if (background >= 24 && background <= 31) {
    background -= 24;
  } else if (background > 31) {
    background = 0;
  }
  // ESC "[2J" homes the cursor on an ANSI-BBS terminal but not on an
  // xterm-class one; ESC "[H" homes it on both.
  const std::string clear_text =
      AnsiColourSequence(out, 15, background) + "\x1b[2J\x1b[H";

  if (!out.caller.LocalMode) {
    out.com.ComSendString(out.caller.Ansi ? clear_text : "\f");
  }
  if (LocalScreen* side = SysopSide(out)) {
    side->SetCursor(1, 1);
    if (out.caller.Ansi) {
      side->Write(clear_text + "\r\n");
    } else {
      side->SetColour(15, background);
      side->SetWindow(1, kLastTextRow);
      side->ClearWindow();
    }
    if (side == &out.local && out.ShowStatusLine) out.ShowStatusLine();
  }
}

void NewLines(Output& out, int count) {
  for (int k = 0; k < count; ++k) {
    if (!out.caller.LocalMode) out.com.ComSendString("\r\n");
    if (LocalScreen* side = SysopSide(out)) {
      // From the output position: a text that filled column 80 has already
      // taken the local cursor to the next row.
      side->SetCursor(std::clamp(out.CursorRow, 1, kLastTextRow),
                      std::clamp(out.CursorColumn, 1, kLastColumn));
      side->Write("\r\n");
    }
    if (++out.CursorRow > kLastTextRow) {
      if (!out.caller.LocalMode && out.InputResult != "\r") {
        out.com.ComSendString("\r\n");
      }
      out.CursorRow = kLastTextRow;
    }
  }
  if (count >= 1) out.CursorColumn = 1;
}

}  // namespace qorvetta
