// The local screen model. Write() follows the DOS ANSI console driver: a glyph
// written at column 80 wraps at once to the next line, a line feed on the
// text window's last row scrolls the window (rows outside it never move), and
// a sequence it does not know is swallowed whole. One difference: on the
// window's last row the wrap waits for the next glyph, so that a text ending
// in column 80 of row 23 (a repainted screen, a box's corner) does not scroll
// the sysop's screen away from the caller's.
#include "terminal/local_screen.h"

#include <algorithm>

namespace qorvetta {
namespace {

constexpr uint8_t kDefaultAttribute = 0x07;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kBright = 0x08;

// ANSI colour numbers (red = 1, ...) to PC colour numbers (blue = 1, ...).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

uint8_t Attribute(int foreground, int background) {
  uint8_t attr = 0;
  if (foreground >= 16 && foreground <= 31) {
    attr = static_cast<uint8_t>(kBlink | (foreground - 16));
  } else if (foreground >= 0 && foreground <= 15) {
    attr = static_cast<uint8_t>(foreground);
  } else {
    attr = 15;
  }
  if (background >= 0 && background <= 7) {
    attr = static_cast<uint8_t>(attr | (background << 4));
  }
  return attr;
}

const LocalScreen::SequenceHandler LocalScreen::kSequenceHandlers[] = {
    {'H', &LocalScreen::CursorPosition},
    {'f', &LocalScreen::CursorPosition},
    {'J', &LocalScreen::EraseDisplay},
    {'K', &LocalScreen::EraseLine},
    {'A', &LocalScreen::CursorUp},
    {'B', &LocalScreen::CursorDown},
    {'C', &LocalScreen::CursorRight},
    {'D', &LocalScreen::CursorLeft},
    {'s', &LocalScreen::SavePosition},
    {'u', &LocalScreen::RestorePosition},
    {'m', &LocalScreen::SelectGraphicRendition},
};

LocalScreen::LocalScreen() {
  for (int r = 0; r < kRows; ++r) row_slots_[r] = static_cast<uint8_t>(r);
}

bool LocalScreen::operator==(const LocalScreen& other) const {
  for (int r = 1; r <= kRows; ++r) {
    if (!std::equal(RowCells(r), RowCells(r) + kColumns, other.RowCells(r))) {
      return false;
    }
  }
  return cursor_row_ == other.cursor_row_ &&
         cursor_column_ == other.cursor_column_ &&
         cursor_visible_ == other.cursor_visible_ &&
         window_top_ == other.window_top_ &&
         window_bottom_ == other.window_bottom_ &&
         attribute_ == other.attribute_ &&
         ansi_attribute_ == other.ansi_attribute_ &&
         in_driver_ == other.in_driver_ && saved_row_ == other.saved_row_ &&
         saved_column_ == other.saved_column_ && bells_ == other.bells_ &&
         parser_ == other.parser_ && wrap_pending_ == other.wrap_pending_;
}

void LocalScreen::Write(std::string_view bytes) {
  in_driver_ = true;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    // Outside a sequence every byte from space up is a glyph: a run of them
    // goes onto the screen a row's worth at a time.
    if (parser_.in_text()) {
      const char* run_end = p;
      while (run_end != end && static_cast<uint8_t>(*run_end) >= 0x20) {
        ++run_end;
      }
      if (run_end != p) {
        PutGlyphs(p, static_cast<size_t>(run_end - p));
        p = run_end;
        continue;
      }
    }
    const auto ch = static_cast<uint8_t>(*p++);
    switch (parser_.Feed(ch)) {
      case AnsiParser::Event::kText:
        Text(ch);
        break;
      case AnsiParser::Event::kSequence:
        Dispatch(parser_.final_byte());
        break;
      case AnsiParser::Event::kNone:
        break;
    }
  }
  in_driver_ = false;
}

void LocalScreen::Text(uint8_t ch) {
  switch (ch) {
    case '\t':
      wrap_pending_ = false;
      cursor_column_ = std::min(((cursor_column_ - 1) / 8 + 1) * 8 + 1,
                                static_cast<int>(kColumns));
      break;
    default:
      Teletype(ch);
      break;
  }
}

void LocalScreen::Dispatch(char final_byte) {
  for (const SequenceHandler& h : kSequenceHandlers) {
    if (h.final_byte == final_byte) {
      (this->*h.handle)();
      return;
    }
  }
}

void LocalScreen::CursorPosition() { SetCursor(Count(0), Count(1)); }

// 2J clears the text window and homes the cursor in it: a screen file that
// clears the screen leaves the sysop's status rows alone.
void LocalScreen::EraseDisplay() {
  if (Param(0) != 2) return;
  ClearWindow();
}

void LocalScreen::EraseLine() {
  if (Param(0) != 0) return;
  BlankRow(cursor_row_, cursor_column_);
}

void LocalScreen::CursorUp() {
  SetCursor(cursor_row_ - Count(0), cursor_column_);
}

void LocalScreen::CursorDown() {
  SetCursor(cursor_row_ + Count(0), cursor_column_);
}

void LocalScreen::CursorRight() {
  SetCursor(cursor_row_, cursor_column_ + Count(0));
}

void LocalScreen::CursorLeft() {
  SetCursor(cursor_row_, cursor_column_ - Count(0));
}

void LocalScreen::SavePosition() {
  saved_row_ = cursor_row_;
  saved_column_ = cursor_column_;
}

void LocalScreen::RestorePosition() { SetCursor(saved_row_, saved_column_); }

void LocalScreen::SelectGraphicRendition() {
  const int count = std::max(parser_.param_count(), 1);
  for (int i = 0; i < count; ++i) {
    const int p = Param(i);
    uint8_t a = ansi_attribute_;
    if (p == 0) {
      a = kDefaultAttribute;
    } else if (p == 1) {
      a |= kBright;
    } else if (p == 5) {
      a |= kBlink;
    } else if (p == 7) {
      // Reverse: the foreground and background colours change places.
      a = static_cast<uint8_t>((a & (kBlink | kBright)) | ((a & 0x07) << 4) |
                               ((a >> 4) & 0x07));
    } else if (p == 8) {
      // Concealed: the foreground takes the background's colour.
      a = static_cast<uint8_t>((a & 0xF0) | ((a >> 4) & 0x07));
    } else if (p >= 30 && p <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<uint8_t>((a & 0x8F) | (kAnsiToPc[p - 40] << 4));
    }
    ansi_attribute_ = a;
  }
}

Cell LocalScreen::GetCell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return Cell{};
  return RowCells(row)[column - 1];
}

void LocalScreen::PutCell(int row, int column, Cell cell) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  At(row, column) = cell;
}

void LocalScreen::PutGlyph(uint8_t ch) {
  const char glyph = static_cast<char>(ch);
  PutGlyphs(&glyph, 1);
}

void LocalScreen::PutGlyphs(const char* text, size_t count) {
  const uint8_t attr = CurrentAttribute();
  while (count > 0) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      cursor_column_ = 1;
      LineFeed();
    }
    // Up to column 80 of the cursor's row; the glyph in column 80 then
    // wraps, or on the window's last row leaves the wrap pending.
    const size_t room = static_cast<size_t>(kColumns - cursor_column_ + 1);
    const size_t n = std::min(room, count);
    Cell* cell = RowCells(cursor_row_) + (cursor_column_ - 1);
    for (size_t i = 0; i < n; ++i) {
      cell[i] = Cell{static_cast<uint8_t>(text[i]), attr};
    }
    text += n;
    count -= n;
    if (n < room) {
      cursor_column_ += static_cast<int>(n);
    } else if (cursor_row_ == window_bottom_ || cursor_row_ == kRows) {
      cursor_column_ = kColumns;
      wrap_pending_ = true;
    } else {
      cursor_column_ = 1;
      LineFeed();
    }
  }
}

void LocalScreen::LineFeed() {
  if (cursor_row_ == window_bottom_) {
    ScrollUp();
  } else if (cursor_row_ < kRows) {
    ++cursor_row_;
  }
}

void LocalScreen::Teletype(uint8_t ch) {
  if (ch == '\r' || ch == '\n' || ch == '\b') wrap_pending_ = false;
  switch (ch) {
    case '\r':
      cursor_column_ = 1;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      if (cursor_column_ > 1) --cursor_column_;
      break;
    case 7:
      Bell();
      break;
    default:
      PutGlyph(ch);
      break;
  }
}

void LocalScreen::Print(std::string_view text) {
  wrap_pending_ = false;
  for (char c : text) {
    At(cursor_row_, cursor_column_) = Cell{static_cast<uint8_t>(c), attribute_};
    if (cursor_column_ < kColumns) {
      ++cursor_column_;
      continue;
    }
    // Past column 80: the next row, unless that would leave the window (or
    // the screen) at its foot; then the rest of the text is not shown.
    const bool at_foot = cursor_row_ == window_bottom_ || cursor_row_ == kRows;
    if (at_foot) return;
    ++cursor_row_;
    cursor_column_ = 1;
  }
}

void LocalScreen::SetWindow(int top, int bottom) {
  window_top_ = std::clamp(top, 1, static_cast<int>(kRows));
  window_bottom_ = std::clamp(bottom, window_top_, static_cast<int>(kRows));
  cursor_row_ = window_top_;
  cursor_column_ = 1;
  wrap_pending_ = false;
}

void LocalScreen::BlankRow(int row, int from_column) {
  Cell* const cells = RowCells(row);
  std::fill(cells + (from_column - 1), cells + kColumns,
            Cell{' ', CurrentAttribute()});
}

void LocalScreen::ClearWindow() {
  for (int r = window_top_; r <= window_bottom_; ++r) BlankRow(r, 1);
  cursor_row_ = window_top_;
  cursor_column_ = 1;
  wrap_pending_ = false;
}

void LocalScreen::ClearAll() {
  for (int r = 1; r <= kRows; ++r) BlankRow(r, 1);
  cursor_row_ = 1;
  cursor_column_ = 1;
  wrap_pending_ = false;
}

void LocalScreen::ScrollUp() {
  // The window's top row's storage becomes its new last row.
  uint8_t* const top = &row_slots_[window_top_ - 1];
  const uint8_t freed = *top;
  std::copy(top + 1, &row_slots_[window_bottom_ - 1] + 1, top);
  row_slots_[window_bottom_ - 1] = freed;
  BlankRow(window_bottom_, 1);
}

void LocalScreen::SetCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, static_cast<int>(kRows));
  cursor_column_ = std::clamp(column, 1, static_cast<int>(kColumns));
  wrap_pending_ = false;
}

void LocalScreen::SetColour(int foreground, int background) {
  attribute_ = Attribute(foreground, background);
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c) {
    text.push_back(static_cast<char>(GetCell(row, c).ch));
  }
  return text;
}

ScreenImage ImageOf(const LocalScreen& screen) {
  ScreenImage image;
  for (int r = 1; r <= LocalScreen::kRows; ++r) {
    for (int c = 1; c <= LocalScreen::kColumns; ++c) {
      image.cells[(r - 1) * LocalScreen::kColumns + (c - 1)] =
          screen.GetCell(r, c);
    }
  }
  image.cursor_row = static_cast<uint8_t>(
      std::clamp(screen.cursor_row(), 1, LocalScreen::kRows));
  image.cursor_column = static_cast<uint8_t>(
      std::clamp(screen.cursor_column(), 1, LocalScreen::kColumns));
  image.cursor_visible = screen.cursor_visible();
  image.bells = screen.bells();
  return image;
}

}  // namespace qorvetta
