// Fuzzes the local screen's console device (the ANSI interpreter) and its
// direct video services. The input is three header bytes (how to cut the
// text into writes, and the text window) and the bytes written.
//
// Checked: the cursor stays on the screen; writing the bytes in pieces gives
// the same screen as writing them at once (the parser keeps its state across
// writes); every row reads back as 80 characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "terminal/local_screen.h"

namespace {

using qorvetta::LocalScreen;

void CheckCursor(const LocalScreen& s) {
  FUZZ_CHECK(s.cursor_row() >= 1 && s.cursor_row() <= LocalScreen::kRows);
  FUZZ_CHECK(s.cursor_column() >= 1 &&
             s.cursor_column() <= LocalScreen::kColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t cut = data[0];
  const int top = 1 + data[1] % LocalScreen::kRows;
  const int bottom = top + data[2] % (LocalScreen::kRows + 1 - top);
  const std::string_view bytes = qorvetta::fuzz::AsText(data + 3, size - 3);

  LocalScreen whole;
  whole.SetWindow(top, bottom);
  LocalScreen pieces = whole;
  whole.Write(bytes);
  CheckCursor(whole);

  // Pieces of 1 to 8 bytes, their lengths cycling through the bits of `cut`.
  size_t at = 0;
  for (int step = 0; at < bytes.size(); ++step) {
    const size_t length = 1 + ((cut >> (step % 6)) & 7);
    pieces.Write(bytes.substr(at, length));
    CheckCursor(pieces);
    at += std::min(length, bytes.size() - at);
  }
  FUZZ_CHECK(pieces == whole);

  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    FUZZ_CHECK(whole.RowText(row).size() ==
               static_cast<size_t>(LocalScreen::kColumns));
  }

  // The direct services on the same bytes, from where the writes left off.
  LocalScreen direct = whole;
  direct.Print(bytes.substr(0, 400));
  CheckCursor(direct);
  for (size_t i = 0; i < bytes.size() && i < 400; ++i) {
    direct.Teletype(static_cast<uint8_t>(bytes[i]));
    CheckCursor(direct);
  }
  direct.PutCell(cut - 100, cut - 100, {.ch = cut, .attr = cut});
  (void)direct.GetCell(cut - 100, 200 - cut);
  direct.ScrollUp();
  direct.ClearWindow();
  CheckCursor(direct);
  direct.ClearAll();
  return 0;
}
