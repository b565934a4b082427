// Boxes, clear-to-end-of-line and the screen save: DrawBox, ClearToEol and
// SaveScreen, built on DisplayText.
#ifndef QORVETTA_OUTPUT_BOX_H_
#define QORVETTA_OUTPUT_BOX_H_

#include <array>
#include <cstdint>
#include <string>

#include "output/output.h"

namespace qorvetta {

// DrawBox's arguments other than the title, in the routine's order.
struct Box {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  int style = 0;  // 1..4; other values a blank frame
  int frame_foreground = 15;
  int frame_background = 0;
  int fill_foreground = 0;  // the inside is filled when this or the next
  int fill_background = 0;  // is non-zero
  int fill_character = 0;
  int shadow = -1;  // 0..7: shadow background; other values none
  int title_foreground = 15;
  int title_background = 0;
};

// Draws the box on both sides. A title longer than the inside width less 4
// is emptied in place.
void DrawBox(Output& out, const Box& box, std::string& title);

// Erases row `row` from `column` to its end in `background`.
void ClearToEol(Output& out, int row, int column, int background);

// 2000 cells, row by row: character in the low byte, attribute in the high.
using ScreenCopy = std::array<uint16_t, 2000>;

// Copies the sysop's screen model into `cells`.
void SaveScreen(const Output& out, ScreenCopy& cells);

}  // namespace qorvetta

#endif  // QORVETTA_OUTPUT_BOX_H_
