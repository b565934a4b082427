// The caller's terminal for end-to-end tests: libvterm, an emulator of our
// own choosing and not the door's, renders what the door sent on an 80 × 24
// screen, so that tests judge what a caller sees: text at rows and columns,
// colours, the cursor. Two kinds of terminal:
//   - xterm-class: UTF-8, ESC "[2J" clears without moving the cursor;
//   - ANSI-BBS: CP437 (each byte from 128 up is the PC's glyph, decoded by
//     the C library's own CP437 table), ESC "[2J" also homes the cursor, as
//     the DOS ANSI driver does.
// The terminal answers queries (a cursor position report) unless told not
// to; the answers are what it sends back to the door.
#ifndef QORVETTA_TESTS_E2E_CALLER_TERMINAL_H_
#define QORVETTA_TESTS_E2E_CALLER_TERMINAL_H_

#include <iconv.h>

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace qorvetta {

enum class TerminalKind { kXterm, kAnsiBbs };

class CallerTerminal {
 public:
  static constexpr int kRows = 24;
  static constexpr int kColumns = 80;

  explicit CallerTerminal(TerminalKind kind, bool answers_queries = true);
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // Renders `bytes` from the door; returns what the terminal answers.
  std::string Feed(std::string_view bytes);

  // Row `row` (1-based) as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // The cell's glyph as UTF-8 (a blank for an empty cell).
  std::string Glyph(int row, int column) const;
  // The cell's colours as PC colour numbers (bright foregrounds 8-15); -1
  // for the terminal's default colour.
  int Foreground(int row, int column) const;
  int Background(int row, int column) const;
  bool Blinks(int row, int column) const;
  int cursor_row() const;
  int cursor_column() const;

 private:
  static void Answer(const char* bytes, size_t length, void* self);
  std::string ToUtf8(std::string_view cp437);

  TerminalKind kind_;
  bool answers_queries_;
  VTerm* vt_;
  VTermScreen* screen_;
  iconv_t cp437_ = reinterpret_cast<iconv_t>(-1);
  std::string answers_;
  std::string pending_;  // the start of an ESC "[2J" cut off by a read
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_E2E_CALLER_TERMINAL_H_
