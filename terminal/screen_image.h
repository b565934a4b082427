// The frame a renderer draws: the 80 × 25 cells of the sysop's screen, the
// cursor and how many bells have sounded. The local screen model gives it
// (ImageOf), the curses console draws it, the socket console sends it and the
// attach client receives it for its own terminal.
#ifndef QORVETTA_TERMINAL_SCREEN_IMAGE_H_
#define QORVETTA_TERMINAL_SCREEN_IMAGE_H_

#include <array>
#include <cstdint>
#include <string>

namespace qorvetta {

// One character cell: the CP437 code and the PC attribute (bits 0-3
// foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenImage {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // The cell at `row`, `column` (from 1, on the screen).
  const Cell& At(int row, int column) const {
    return cells[(row - 1) * kColumns + (column - 1)];
  }
  // Row `row` as 80 characters (CP437 bytes), for tests and diagnostics.
  std::string RowText(int row) const {
    std::string text;
    text.reserve(kColumns);
    for (int c = 1; c <= kColumns; ++c) {
      text.push_back(static_cast<char>(At(row, c).ch));
    }
    return text;
  }

  std::array<Cell, kRows * kColumns> cells{};
  uint8_t cursor_row = 1;     // 1..25
  uint8_t cursor_column = 1;  // 1..80
  bool cursor_visible = true;
  uint64_t bells = 0;
  bool operator==(const ScreenImage&) const = default;
};

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_SCREEN_IMAGE_H_
