// Fuzzes the output routine and the colour-code language. The input is ten
// header bytes (the caller's terminal, the arguments of the calls) and the
// texts, one DisplayText call per line (LF).
//
// Checked: the output position stays on rows 1-23 and columns 1-80, every
// call clears LiteralOnce, a caller without ANSI receives no escape
// sequence that the texts did not hold themselves, and a caller with colour
// sees the same cells as the sysop.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "fuzz/fuzz_support.h"
#include "output/display_text.h"
#include "output/output.h"
#include "serial/com.h"
#include "terminal/local_screen.h"
#include "tests/fakes/memory_line.h"

namespace {

using namespace qorvetta;

void CheckPosition(const Output& out) {
  FUZZ_CHECK(out.CursorRow >= 1 && out.CursorRow <= 23);
  FUZZ_CHECK(out.CursorColumn >= 1 && out.CursorColumn <= 80);
  FUZZ_CHECK(!out.LiteralOnce);
}

int Signed(uint8_t byte) { return static_cast<int8_t>(byte); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t h[10] = {};
  for (size_t i = 0; i < sizeof h && i < size; ++i) h[i] = data[i];
  std::string_view texts = fuzz::AsText(data, size);
  texts.remove_prefix(std::min(sizeof h, size));

  const uint8_t flags = h[0];
  CallerRecord caller;
  caller.Ansi = !(flags & 0x01);
  caller.Color = !(flags & 0x02);
  caller.LocalMode = (flags & 0x04) != 0;
  caller.LocalDisplayOn = !(flags & 0x08);
  FakePortOpener opener;
  Com com(opener);
  com.Attach(std::make_unique<MemoryPort>(opener.line));
  LocalScreen screen;
  const std::string input_result = (flags & 0x80) ? "\r" : "";
  Output out(caller, com, screen, input_result);
  out.ShowStatusLine = [] {};

  Show show;
  show.foreground = Signed(h[1]);
  show.background = Signed(h[2]);
  show.blink = (h[3] & 0x01) != 0;
  show.beep = ((h[3] >> 1) & 0x01) != 0;
  show.new_line = ((h[3] >> 2) & 0x01) != 0;
  show.centre = ((h[3] >> 3) & 0x01) != 0;
  static constexpr CaseChange kCases[] = {CaseChange::kNone, CaseChange::kUpper,
                                          CaseChange::kLower,
                                          CaseChange::kNone};
  show.case_change = kCases[(h[3] >> 4) & 0x03];
  show.codes = !(flags & 0x20);
  show.row = Signed(h[4]);
  show.column = Signed(h[5]);

  const bool texts_hold_escape = texts.find('\x1b') != std::string_view::npos;
  bool first = true;
  while (true) {
    const size_t end = texts.find('\n');
    std::string text(texts.substr(0, end));
    if (flags & 0x10) out.LiteralOnce = true;
    if (flags & 0x40) {
      DisplayText(out, std::string_view(text), show);
    } else {
      DisplayText(out, text, show);
    }
    CheckPosition(out);
    if (first) {
      // The following texts go on from where the first one ended.
      show.row = 0;
      show.column = 0;
      first = false;
    }
    if (end == std::string_view::npos) break;
    texts.remove_prefix(end + 1);
  }

  const std::string sent = opener.line->TakeSent();
  // Both sides show the same: the caller's terminal, modelled by a screen
  // that takes the line's bytes, holds the same cells as the sysop's screen.
  // (Line ends and bells differ between the sides by design, and so does
  // the current colour after a call; a text holding an escape sequence of
  // its own may leave either side's parser inside it.)
  if (!texts_hold_escape && caller.Ansi && caller.Color &&
      caller.LocalDisplayOn && !caller.LocalMode && !show.beep &&
      !show.new_line) {
    LocalScreen callers;
    callers.Write(sent);
    for (int row = 1; row <= LocalScreen::kRows; ++row) {
      for (int column = 1; column <= LocalScreen::kColumns; ++column) {
        FUZZ_CHECK(callers.GetCell(row, column) == screen.GetCell(row, column));
      }
    }
    FUZZ_CHECK(callers.cursor_row() == screen.cursor_row());
    FUZZ_CHECK(callers.cursor_column() == screen.cursor_column());
  }
  if (!caller.Ansi && !texts_hold_escape) {
    FUZZ_CHECK(sent.find('\x1b') == std::string::npos);
  }
  // (NewLines' extra line end past row 23 is not tied to LocalMode.)
  if (caller.LocalMode && !show.new_line) FUZZ_CHECK(sent.empty());

  // The colour-code stripper on its own, from every start position.
  std::string text(fuzz::AsText(data, size).substr(0, 300));
  const int start = 1 + h[6] % (static_cast<int>(text.size()) + 2);
  const size_t length = text.size();
  StripColourCodes(text, start);
  FUZZ_CHECK(text.size() <= length);

  std::string fg, bg;
  AnsiColour(out, Signed(h[1]), Signed(h[2]), fg, bg);
  FUZZ_CHECK(fg.size() + bg.size() == 10);
  FUZZ_CHECK(AnsiColourSequence(out, Signed(h[7]), Signed(h[8])).size() == 10);

  NewLines(out, Signed(h[9]) % 40);
  CheckPosition(out);
  int background = Signed(h[8]);
  const int given = background;
  ClearScreen(out, background);
  if (given >= 0) FUZZ_CHECK(background >= 0 && background <= 7);
  CheckPosition(out);
  return 0;
}
