// The sysop's local screen: an 80 × 25 text screen of CP437 characters and PC
// attributes, kept as a plain value. It is the "console device" the door
// writes to: Write() interprets bytes as the DOS ANSI console driver does,
// and the direct video services (cells, teletype, print, text window, cursor)
// serve the status line, boxes' shadows, SaveScreen and ErrorBanner. No I/O:
// the console renderer draws it on a terminal.
#ifndef QORVETTA_TERMINAL_LOCAL_SCREEN_H_
#define QORVETTA_TERMINAL_LOCAL_SCREEN_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/ansi_parser.h"
#include "terminal/screen_image.h"

namespace qorvetta {

// PC attribute of a colour pair: foreground 0..15 (16..31 add blink),
// background 0..7.
uint8_t Attribute(int foreground, int background);

class LocalScreen {
 public:
  static constexpr int kRows = ScreenImage::kRows;
  static constexpr int kColumns = ScreenImage::kColumns;

  LocalScreen();

  // The console device: bytes as the DOS ANSI driver shows them. Handles SGR
  // (0, 1, 5, 7, 8, 30-37, 40-47), cursor position (H, f), 2J (clear and
  // home), K (to the end of the line), cursor up/down/right/left (A-D), save
  // and restore position (s, u), CR, LF, BS, BEL, TAB; wraps at column 80 and
  // scrolls inside the current text window. On the window's last row a glyph
  // in column 80 leaves the cursor there; only the next glyph scrolls, so a
  // full last row does not push the window up. Parameters are clamped; an
  // unknown sequence is dropped. Parser state persists across calls.
  void Write(std::string_view bytes);

  // Direct video services. Rows and columns are 1-based. Reading outside the
  // screen gives a blank cell (' ' on 07h); writing outside it does nothing.
  Cell GetCell(int row, int column) const;
  void PutCell(int row, int column, Cell cell);
  // BIOS teletype: the byte at the cursor in the current colour, cursor
  // advanced; CR, LF, BS and BEL act; scrolls inside the text window.
  void Teletype(uint8_t ch);
  // Teletype for each byte of `text`: PRINT of a message in the current
  // colour, CR and LF acting.
  void TeletypeText(std::string_view text) {
    for (char c : text) Teletype(static_cast<uint8_t>(c));
  }
  // PRINT: every byte a glyph in the current colour from the cursor onwards,
  // wrapping to the next row after column 80, never scrolling: on the
  // window's last row the text stops at column 80.
  void Print(std::string_view text);
  // The text window (VIEW PRINT): rows top..bottom; the cursor goes to top.
  void SetWindow(int top, int bottom);
  int window_top() const { return window_top_; }
  int window_bottom() const { return window_bottom_; }
  // Clears the text window in the current colour and homes the cursor in it.
  void ClearWindow();
  // Clears all 25 rows in the current colour and homes the cursor to 1, 1.
  void ClearAll();
  // Scrolls the text window up one line; the new last row is blank in the
  // current colour.
  void ScrollUp();

  // Moves the cursor; the position is clamped to the screen.
  void SetCursor(int row, int column);
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  // The current colour (COLOR fg, bg): Attribute(fg, bg). SGR sequences
  // change it too.
  void SetColour(int foreground, int background);
  uint8_t attribute() const { return attribute_; }
  uint8_t ansi_attribute() const { return ansi_attribute_; }
  void set_attribute(uint8_t attr) { attribute_ = attr; }

  // Sounds the local bell (a BEL through Write or Teletype does the same).
  void Bell() { ++bells_; }
  // Bells sounded so far; the renderer rings the terminal for new ones.
  uint64_t bells() const { return bells_; }

  // Row `row` as 80 characters (CP437 bytes), for tests and diagnostics.
  std::string RowText(int row) const;

  // Equal when a reader sees the same: the cells row by row (wherever each
  // row is stored), the cursor, the colours, the window and the parser.
  bool operator==(const LocalScreen& other) const;

 private:
  // Handlers of the control sequences, by final byte.
  struct SequenceHandler {
    char final_byte;
    void (LocalScreen::*handle)();
  };
  static const SequenceHandler kSequenceHandlers[];

  // The colour new cells get: the driver's inside Write(), else COLOR's.
  uint8_t CurrentAttribute() const {
    return in_driver_ ? ansi_attribute_ : attribute_;
  }
  // Glyphs in the current colour from the cursor on, a row's worth at a
  // time.
  void PutGlyphs(const char* text, size_t count);
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void Text(uint8_t ch);
  void Dispatch(char final_byte);
  void BlankRow(int row, int from_column);
  // The parameters of the sequence being handled.
  int Param(int i) const { return parser_.Param(i); }
  int Count(int i) const { return parser_.Count(i); }

  void CursorPosition();
  void EraseDisplay();
  void EraseLine();
  void CursorUp();
  void CursorDown();
  void CursorRight();
  void CursorLeft();
  void SavePosition();
  void RestorePosition();
  void SelectGraphicRendition();

  Cell* RowCells(int row) { return &cells_[row_slots_[row - 1] * kColumns]; }
  const Cell* RowCells(int row) const {
    return &cells_[row_slots_[row - 1] * kColumns];
  }
  Cell& At(int row, int column) { return RowCells(row)[column - 1]; }

  // The rows are stored in any order: row_slots_[r - 1] is where row r's 80
  // cells start (in rows of cells_), so that a scroll moves 25 indices, not
  // the window's cells.
  std::array<Cell, kRows * kColumns> cells_{};
  std::array<uint8_t, kRows> row_slots_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  int window_top_ = 1;
  int window_bottom_ = kRows;
  uint8_t attribute_ = 0x07;       // the direct video services' colour
  uint8_t ansi_attribute_ = 0x07;  // the console driver's own (SGR) colour
  bool in_driver_ = false;         // Write() is running
  int saved_row_ = 1;
  int saved_column_ = 1;
  uint64_t bells_ = 0;
  AnsiParser parser_;
  bool wrap_pending_ = false;  // column 80 of the last row is written
};

// What the renderers draw of `screen`.
ScreenImage ImageOf(const LocalScreen& screen);

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_LOCAL_SCREEN_H_
