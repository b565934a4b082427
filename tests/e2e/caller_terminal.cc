/*
 * Turns the door's bytes into a screen held by libvterm and reads cells, colours and the cursor
 * back from it. Feed is the way in: xterm bytes go through unchanged, while ANSI-BBS bytes first
 * get a home after each clear and are then converted to UTF-8, the one encoding the emulator is
 * set to. Replies that libvterm makes during the write reach Answer, collect in answers_ and are
 * returned by the same Feed. The reading methods take positions from 1 and convert them to
 * libvterm's, which start at 0.
 */
#include "tests/e2e/caller_terminal.h"

#include <vterm.h>

#include <stdexcept>

namespace qorvetta {

namespace {

constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kHome = "\x1b[H";

// ANSI colour numbers (red = 1) to PC ones (blue = 1).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// For example U+2591 takes the third branch: 2 gives E2, then the next two groups of six bits, 16
// and 11 in hex, give 96 and 91.
void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

VTermScreenCell CellAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

CallerTerminal::CallerTerminal(TerminalKind kind, bool answers_queries)
    : kind_(kind),
      answers_queries_(answers_queries),
      vt_(vterm_new(kRows, kColumns)),
      screen_(vterm_obtain_screen(vt_)) {
  vterm_set_utf8(vt_, 1);
  // libvterm keeps `this` for the callback, so the object must stay at its address; the class
  // cannot be copied.
  vterm_output_set_callback(vt_, &CallerTerminal::Answer, this);
  vterm_screen_reset(screen_, 1);
  // Bold ANSI colours are the bright ones, as xterm and the PC show them.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  if (kind_ == TerminalKind::kAnsiBbs) {
    // For an xterm, cp437_ keeps its value of -1, which tells the destructor that there is nothing
    // to close.
    cp437_ = iconv_open("UTF-8", "CP437");
    if (cp437_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("no CP437 in iconv");
    }
  }
}

CallerTerminal::~CallerTerminal() {
  if (cp437_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cp437_);
  // Frees the screen as well, which belongs to vt_.
  vterm_free(vt_);
}

void CallerTerminal::Answer(const char* bytes, size_t length, void* self) {
  auto* t = static_cast<CallerTerminal*>(self);
  if (t->answers_queries_) t->answers_.append(bytes, length);
}

std::string CallerTerminal::ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    // Control bytes and ASCII pass unchanged, so escape sequences survive the conversion.
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      continue;
    }
    char in = c;
    char* in_p = &in;
    size_t in_left = 1;
    char buf[8];
    char* out_p = buf;
    size_t out_left = sizeof buf;
    iconv(cp437_, &in_p, &in_left, &out_p, &out_left);
    // iconv lowers out_left by what it wrote: for B0 it leaves 5 of 8, so 3 bytes are appended.
    out.append(buf, sizeof buf - out_left);
  }
  return out;
}

std::string CallerTerminal::Feed(std::string_view bytes) {
  std::string text;
  if (kind_ == TerminalKind::kXterm) {
    text = bytes;
  } else {
    // The DOS ANSI driver homes the cursor on a clear.
    std::string raw = pending_ + std::string(bytes);
    pending_.clear();
    // The step skips both the clear (4 bytes) and the home just inserted (3 bytes).
    for (size_t i = raw.find(kClear); i != std::string::npos;
         i = raw.find(kClear, i + kClear.size() + kHome.size())) {
      raw.insert(i + kClear.size(), kHome);
    }
    // Keep back a tail that may be the start of a clear.
    for (size_t keep = std::min(raw.size(), kClear.size() - 1); keep > 0;
         --keep) {
      // The longest tail is tried first, up to 3 bytes. A read that ends in ESC "[2" holds those
      // back, and the next call puts them in front of its own bytes, so the clear is still found
      // whole.
      if (kClear.substr(0, keep) ==
          std::string_view(raw).substr(raw.size() - keep)) {
        pending_ = raw.substr(raw.size() - keep);
        raw.resize(raw.size() - keep);
        break;
      }
    }
    text = ToUtf8(raw);
  }
  vterm_input_write(vt_, text.data(), text.size());
  std::string answers;
  // The swap empties answers_, so each answer is handed out once.
  answers.swap(answers_);
  return answers;
}

std::string CallerTerminal::Glyph(int row, int column) const {
  const VTermScreenCell cell = CellAt(screen_, row, column);
  std::string out;
  if (cell.chars[0] == 0) return " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(cell.chars[i], out);
  }
  return out;
}

std::string CallerTerminal::Row(int row) const {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) out += Glyph(row, column);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int CallerTerminal::Foreground(int row, int column) const {
  const VTermScreenCell cell = CellAt(screen_, row, column);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ||
      !VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    return -1;
  }
  int index = cell.fg.indexed.idx;
  // The index may already be a bright one, so 8 is added only below 8. Bold yellow, ESC "[1;33m",
  // is 3 and becomes 11; the table turns the 3 into 6, and the bright bit makes it 14.
  if (index < 8 && cell.attrs.bold) index += 8;
  return kAnsiToPc[index & 7] + (index & 8);
}

int CallerTerminal::Background(int row, int column) const {
  const VTermScreenCell cell = CellAt(screen_, row, column);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ||
      !VTERM_COLOR_IS_INDEXED(&cell.bg)) {
    return -1;
  }
  // Bold does not count for backgrounds: ANSI blue, 4, becomes PC blue, 1, with or without it.
  const int index = cell.bg.indexed.idx;
  return kAnsiToPc[index & 7] + (index & 8);
}

bool CallerTerminal::Blinks(int row, int column) const {
  return CellAt(screen_, row, column).attrs.blink != 0;
}

int CallerTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int CallerTerminal::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace qorvetta
