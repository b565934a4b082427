// DrawBox, ClearToEol and SaveScreen. Boxes are drawn piece by piece through
// DisplayText, so both sides get them and rows past 23 are clamped the same
// way; shadows are made from what the local screen holds under them.
#include "output/box.h"

#include <algorithm>

#include "output/display_text.h"

namespace qorvetta {
namespace {

struct Frame {
  uint8_t top_left, top_right, bottom_left, bottom_right;
  uint8_t side, edge, title_left, title_right;
};

// Styles 1 to 4 (single, double, double sides, double edges); the last entry
// is the blank frame of every other style.
constexpr Frame kFrames[] = {
    {218, 191, 192, 217, 179, 196, 180, 195},
    {201, 187, 200, 188, 186, 205, 181, 198},
    {214, 183, 211, 189, 186, 196, 180, 195},
    {213, 184, 212, 190, 179, 205, 181, 198},
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
};

const Frame& FrameOf(int style) {
  return style >= 1 && style <= 4 ? kFrames[style - 1] : kFrames[4];
}

// `n` copies of `ch`; none for a box too narrow to have an inside.
std::string Repeat(uint8_t ch, int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)),
                     static_cast<char>(ch));
}

std::string Glyph(uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

// A piece at (row, column), or following the last one when both are 0.
void Piece(Output& out, const std::string& text, int foreground, int background,
           int row = 0, int column = 0) {
  DisplayText(out, std::string_view(text),
              {.foreground = foreground,
               .background = background,
               .row = row,
               .column = column});
}

// Redraws the cells of `row` from `first` to `last` dimmed on the shadow
// colour: the characters stay, their foreground darkens.
void ShadowCells(Output& out, int row, int first, int last, int shadow) {
  std::string text;
  int foreground = 8;
  for (int column = first; column <= last; ++column) {
    if (column > LocalScreen::kColumns || row > LocalScreen::kRows) continue;
    const Cell cell = out.local.GetCell(row, column);
    text.push_back(static_cast<char>(cell.ch));
    foreground = (cell.attr & 0x0F) - 8;
    if (foreground < 1) foreground = 8;
  }
  Piece(out, text, foreground, shadow, row, first);
}

}  // namespace

void DrawBox(Output& out, const Box& box, std::string& title) {
  const Frame& f = FrameOf(box.style);
  const int w = box.right - box.left - 1;
  const int fg = box.frame_foreground;
  const int bg = box.frame_background;
  const bool filled = box.fill_foreground != 0 || box.fill_background != 0;
  const bool shadowed = box.shadow >= 0 && box.shadow <= 7;

  if (static_cast<int>(title.size()) > w - 4) title.clear();
  if (!title.empty()) {
    const std::string t = " " + title + " ";
    const int rest = w - static_cast<int>(t.size());
    const int h = rest / 2 - 1;
    Piece(out, Glyph(f.top_left) + Repeat(f.edge, h) + Glyph(f.title_left), fg,
          bg, box.top, box.left);
    Piece(out, t, box.title_foreground, box.title_background, box.top,
          out.CursorColumn);
    Piece(out,
          Glyph(f.title_right) + Repeat(f.edge, rest % 2 == 1 ? h + 1 : h) +
              Glyph(f.top_right),
          fg, bg);
  } else {
    Piece(out, Glyph(f.top_left) + Repeat(f.edge, w) + Glyph(f.top_right), fg,
          bg, box.top, box.left);
  }

  for (int r = box.top + 1; r <= box.bottom - 1; ++r) {
    Piece(out, Glyph(f.side), fg, bg, r, box.left);
    if (filled) {
      Piece(out, Repeat(static_cast<uint8_t>(box.fill_character), w),
            box.fill_foreground, box.fill_background);
    }
    Piece(out, Glyph(f.side), fg, bg, r, box.right);
    if (shadowed) {
      ShadowCells(out, r, box.right + 1, box.right + 2, box.shadow);
    }
  }

  Piece(out, Glyph(f.bottom_left) + Repeat(f.edge, w) + Glyph(f.bottom_right),
        fg, bg, box.bottom, box.left);
  if (shadowed) {
    ShadowCells(out, box.bottom, box.right + 1, box.right + 2, box.shadow);
    ShadowCells(out, box.bottom + 1, box.left + 2, box.right + 2, box.shadow);
  }
  if (filled) out.local.SetColour(box.fill_foreground, box.fill_background);
}

void ClearToEol(Output& out, int row, int column, int background) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  const std::string erase = AnsiColourSequence(out, 15, background) + "\x1b[0K";
  if (LocalScreen* side = SysopSide(out)) {
    // The console device gets no line end after it: on row 23, the text
    // window's last row, it would scroll the sysop's screen up a line.
    side->SetCursor(row, column);
    side->Write(erase);
  }
  if (!out.caller.LocalMode) {
    Piece(out, "", 0, 0, row, column);
    out.com.ComSendString(erase);
  }
  Piece(out, "", 0, 0, out.CursorRow, out.CursorColumn);
  out.local.SetCursor(out.CursorRow, out.CursorColumn);
}

void SaveScreen(const Output& out, ScreenCopy& cells) {
  for (int row = 1; row <= LocalScreen::kRows; ++row) {
    for (int column = 1; column <= LocalScreen::kColumns; ++column) {
      const Cell cell = out.local.GetCell(row, column);
      cells[static_cast<size_t>((row - 1) * LocalScreen::kColumns +
                                (column - 1))] =
          static_cast<uint16_t>(cell.ch | (cell.attr << 8));
    }
  }
}

}  // namespace qorvetta
