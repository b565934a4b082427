// The sysop's console on a real terminal, drawn with ncursesw. The only file
// that includes curses: the rest of the door sees the Console interface.
//
// Drawing is a function of the local screen model: each Present() compares
// the model with the frame drawn last and hands curses only the cells that
// changed. CP437 codes are shown as their Unicode glyphs. Keys are read as
// raw bytes from the terminal and decoded by KeyDecoder (curses' own key
// reading is not used), with the terminal's terminfo key strings added to
// the decoder's table.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "console/open_console.h"
#include "console/relay_thread.h"
#include "console/shell_pty.h"
#include "platform/clock.h"
#include "platform/descriptor_io.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_size.h"
#include "terminal/cp437.h"
#include "terminal/key_decoder.h"
#include "terminal/scan_codes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Last, and without its function-like macros (move, clear, erase, ...), which
// would otherwise rewrite names of the standard library.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace qorvetta {
namespace {

constexpr int kRows = LocalScreen::kRows;
constexpr int kColumns = LocalScreen::kColumns;
// New bells rung at once at most; a burst of BELs is one noise anyway.
constexpr uint64_t kMaxBellsAtOnce = 3;

// What the signal handler needs to put the terminal back: plain data,
// filled before the handler can see it.
struct RestoreState {
  int fd = -1;
  termios saved{};
  char reset[256] = {};
  size_t reset_length = 0;
  std::atomic<bool> armed{false};
};

void RestoreTerminal(void* arg) {
  auto* state = static_cast<RestoreState*>(arg);
  if (!state->armed.exchange(false)) return;
  size_t done = 0;
  while (done < state->reset_length) {
    ssize_t n =
        write(state->fd, state->reset + done, state->reset_length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(state->fd, TCSANOW, &state->saved);
}

// The terminfo string `cap` without padding ("$<5>"), or "".
std::string TerminfoString(const char* cap) {
  const char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Terminfo key capabilities and the PC scan codes they stand for.
struct TerminfoKey {
  const char* cap;
  uint8_t scan;
};
constexpr TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", scan::kUp},     {"kcud1", scan::kDown},    {"kcub1", scan::kLeft},
    {"kcuf1", scan::kRight},  {"khome", scan::kHome},    {"kend", scan::kEnd},
    {"kich1", scan::kInsert}, {"kdch1", scan::kDelete},  {"kpp", scan::kPageUp},
    {"knp", scan::kPageDown}, {"kcbt", scan::kShiftTab}, {"kf1", scan::kF1},
    {"kf2", scan::kF2},       {"kf3", scan::kF3},        {"kf4", scan::kF4},
    {"kf5", scan::kF5},       {"kf6", scan::kF6},        {"kf7", scan::kF7},
    {"kf8", scan::kF8},       {"kf9", scan::kF9},        {"kf10", scan::kF10},
    {"kf11", scan::kF11},     {"kf12", scan::kF12}};

// PC colour numbers 0-7 (blue is 1, red 4) as curses colours.
constexpr std::array<short, 8> kCursesColour = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A character for `code` on a terminal that cannot show Unicode.
wchar_t AsciiFallback(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return code;
  if (code == 0 || code == 0xFF) return L' ';
  if (code == 0xB3 || code == 0xBA) return L'|';
  if (code == 0xC4 || code == 0xCD) return L'-';
  if ((code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF)) {
    return L'#';
  }
  if (code >= 0xB4 && code <= 0xDA) return L'+';
  return L'?';
}

// Makes sure the character type locale can encode Unicode, so that curses
// writes the glyphs as UTF-8. Only LC_CTYPE changes: number formats and the
// like stay as the door had them.
bool EnsureUtf8Locale() {
  static const bool utf8 = [] {
    auto is_utf8 = [] {
      const char* codeset = nl_langinfo(CODESET);
      return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                    std::strcmp(codeset, "utf8") == 0);
    };
    if (std::setlocale(LC_CTYPE, "") != nullptr && is_utf8()) return true;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && is_utf8()) {
      return true;
    }
    return false;
  }();
  return utf8;
}

class CursesConsole : public Console {
 public:
  CursesConsole(int in_fd, int out_fd, bool owns_fds, ShellRelay relay)
      : in_fd_(in_fd), out_fd_(out_fd), owns_fds_(owns_fds), relay_by_(relay) {}

  ~CursesConsole() override {
    if (suspended_) StopRelay();
    if (screen_ != nullptr) {
      set_term(screen_);
      if (!suspended_) {
        endwin();
        SayLastWords();
      }
      delscreen(screen_);
    }
    if (out_file_ != nullptr) std::fclose(out_file_);
    if (in_file_ != nullptr) std::fclose(in_file_);
    if (restore_slot_ >= 0) UnregisterTerminalRestore(restore_slot_);
    if (saved_) tcsetattr(out_fd_, TCSANOW, &restore_.saved);
    if (owns_fds_) {
      close(in_fd_);
      if (out_fd_ != in_fd_) close(out_fd_);
    }
  }

  // Takes the terminal; false when it cannot be used (nothing is kept).
  bool Start(const std::string& term) {
    if (!isatty(in_fd_) || !isatty(out_fd_)) return false;
    if (tcgetattr(out_fd_, &restore_.saved) != 0) return false;
    saved_ = true;
    utf8_ = EnsureUtf8Locale();
    // Before curses, so that curses leaves these signals to us.
    InstallTerminalRestoreHandlers();
    int out_dup = fcntl(out_fd_, F_DUPFD_CLOEXEC, 3);
    int in_dup = fcntl(in_fd_, F_DUPFD_CLOEXEC, 3);
    if (out_dup >= 0) out_file_ = fdopen(out_dup, "w");
    if (in_dup >= 0) in_file_ = fdopen(in_dup, "r");
    if (out_file_ == nullptr || in_file_ == nullptr) {
      if (out_file_ == nullptr && out_dup >= 0) close(out_dup);
      if (in_file_ == nullptr && in_dup >= 0) close(in_dup);
      return false;
    }
    {
#if defined(__SANITIZE_ADDRESS__)
      // newterm() keeps a block it never frees when the terminal type is
      // unknown; that is the library's, not a leak of ours.
      __lsan::ScopedDisabler library_allocations;
#endif
      screen_ =
          newterm(term.empty() ? nullptr : term.c_str(), out_file_, in_file_);
    }
    if (screen_ == nullptr) return false;
    set_term(screen_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Never cut an update short because a key is waiting.
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    SetUpColours();
    for (const TerminfoKey& key : kTerminfoKeys) {
      std::string sequence = TerminfoString(key.cap);
      if (!sequence.empty()) {
        decoder_.AddSequence(sequence, ExtendedKey(key.scan));
      }
    }
    term_ = term;
    if (term_.empty()) {
      if (const char* name = termname()) term_ = name;
    }
    // Without an alternate screen the door's screen would stay on the
    // terminal after it: it is cleared instead.
    if (TerminfoString("rmcup").empty()) clear_after_ = TerminfoString("clear");
    std::string reset = TerminfoString("sgr0") + TerminfoString("cnorm") +
                        TerminfoString("rmcup");
    reset.resize(std::min(reset.size(), sizeof(restore_.reset)));
    std::memcpy(restore_.reset, reset.data(), reset.size());
    restore_.reset_length = reset.size();
    restore_.fd = out_fd_;
    restore_.armed.store(true);
    restore_slot_ = RegisterTerminalRestore(RestoreTerminal, &restore_);
    return true;
  }

  void DisownFds() { owns_fds_ = false; }

  void Present(const ScreenImage& image) override {
    if (suspended_ || dead_) return;
    set_term(screen_);
    FollowTerminalSize();
    const Layout layout = LayoutFor(LINES, COLS);
    const bool full = !drawn_ || layout != drawn_layout_;
    if (full) werase(stdscr);
    for (int r = 0; r < layout.rows; ++r) {
      const int model_row = layout.ModelRow(r);
      for (int c = 0; c < layout.columns; ++c) {
        const Cell cell = image.At(model_row, c + 1);
        Cell& shown = shown_[r * kColumns + c];
        if (!full && cell == shown) continue;
        DrawCell(r, c, cell);
        shown = cell;
      }
    }
    last_image_ = image;
    if (layout.too_small) DrawTooSmall(layout);
    drawn_ = true;
    drawn_layout_ = layout;

    const int row =
        layout.TerminalRow(std::clamp<int>(image.cursor_row, 1, kRows));
    const int column = std::clamp<int>(image.cursor_column, 1, kColumns) - 1;
    const bool visible = image.cursor_visible && row >= 0 &&
                         row < layout.rows && column < layout.columns;
    wmove(stdscr, visible ? row : 0, visible ? column : 0);
    if (cursor_state_ != (visible ? 1 : 0)) {
      curs_set(visible ? 1 : 0);
      cursor_state_ = visible ? 1 : 0;
    }
    wnoutrefresh(stdscr);
    doupdate();

    const uint64_t bells = image.bells;
    if (bells_seen_ && bells > *bells_seen_) {
      for (uint64_t i = 0; i < std::min(bells - *bells_seen_, kMaxBellsAtOnce);
           ++i) {
        beep();
      }
    }
    bells_seen_ = bells;
  }

  std::string ReadKey() override {
    if (keys_.empty() && !suspended_ && !dead_) {
      ReadAvailable();
      std::optional<KeyDecoder::TimePoint> deadline = decoder_.deadline();
      if (keys_.empty() && deadline) {
        // An Esc, or a sequence cut short: wait for the rest of it a little.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - SteadyClock::now());
        if (left.count() > 0 && WaitReadable(static_cast<int>(left.count()))) {
          ReadAvailable();
        } else if (auto key = decoder_.Flush(*deadline)) {
          keys_.push_back(*key);
        }
      }
    }
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void DiscardKeys() override {
    if (!suspended_ && !dead_) {
      tcflush(in_fd_, TCIFLUSH);
      for (int i = 0; i < 64 && WaitReadable(0) && !dead_; ++i) ReadAvailable();
    }
    keys_.clear();
    decoder_.Reset();
  }

  int WaitFd() const override { return dead_ || suspended_ ? -1 : in_fd_; }

  bool TerminalGone() override {
    if (!dead_ && !suspended_ && PolledHangUp(in_fd_)) dead_ = true;
    return dead_;
  }

  // The door's own controlling terminal is handed to the shell as it is
  // (the shell gets its foreground). Any other terminal gets a pseudo-
  // terminal of its own for the shell, relayed to it, so that the shell has
  // job control and the sysop's Ctrl-C reaches the shell's command; unless
  // the one who suspends relays the shell itself.
  int Suspend() override {
    if (suspended_)
      return relay_pty_.slave() >= 0 ? relay_pty_.slave() : in_fd_;
    set_term(screen_);
    endwin();
    // The shell starts on a blank screen at the top, not below the door's
    // last screen on a terminal without an alternate screen.
    if (!clear_after_.empty()) WriteAll(clear_after_);
    suspended_ = true;
    if (relay_by_ == ShellRelay::kBySuspender ||
        tcgetsid(in_fd_) == getsid(0) || !StartRelay()) {
      restore_.armed.store(false);
      tcsetattr(out_fd_, TCSANOW, &restore_.saved);
      return in_fd_;
    }
    return relay_pty_.slave();
  }

  void Resume() override {
    if (!suspended_) return;
    StopRelay();
    suspended_ = false;
    keys_.clear();
    decoder_.Reset();
    set_term(screen_);
    // The first update after endwin() takes the terminal back; clearok makes
    // it repaint every cell, since the shell has drawn over them.
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    restore_.armed.store(true);
    cursor_state_ = -1;
    drawn_ = false;
  }

  std::string ShellTerm() const override { return term_; }

 private:
  enum class Colours { kNone, kEight, kSixteen };

  // Where the 80 × 25 screen goes on a terminal of `lines` × `cols`. On 25
  // rows or more it is drawn from the top. On fewer, the status rows (24 and
  // 25) keep the bottom two rows and the caller's rows above them show the
  // lowest that fit: on 24 rows, rows 2 to 23 (row 23 holds the prompts).
  // Below 80 × 24 a notice on the top row says the terminal is too small.
  struct Layout {
    int rows = 0;
    int columns = 0;
    int caller_rows = 23;  // terminal rows given to rows 1-23
    bool too_small = false;
    bool operator==(const Layout&) const = default;
    int ModelRow(int terminal_row) const {
      if (terminal_row >= caller_rows) return 24 + terminal_row - caller_rows;
      return terminal_row + 1 + (23 - caller_rows);
    }
    // -1 when the model row is not shown.
    int TerminalRow(int model_row) const {
      if (model_row >= 24) return caller_rows + model_row - 24;
      const int r = model_row - 1 - (23 - caller_rows);
      return r >= 0 ? r : -1;
    }
  };

  static Layout LayoutFor(int lines, int cols) {
    Layout layout;
    layout.rows = std::min(lines, kRows);
    layout.columns = std::min(cols, kColumns);
    layout.caller_rows = std::max(0, std::min(23, layout.rows - 2));
    layout.too_small = lines < kMinConsoleRows || cols < kMinConsoleColumns;
    return layout;
  }

  void DrawTooSmall(const Layout& layout) {
    const std::string notice = " Terminal too small: the console needs " +
                               std::to_string(kMinConsoleColumns) + " x " +
                               std::to_string(kMinConsoleRows) + ", this is " +
                               std::to_string(COLS) + " x " +
                               std::to_string(LINES) + " ";
    wattr_set(stdscr, A_REVERSE, 0, nullptr);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), layout.columns);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    // Those cells must be drawn again when the notice goes.
    for (int c = 0; c < layout.columns; ++c) shown_[c] = Cell{0, 0xFF};
  }

  // The door's last words, on the terminal's normal screen after the door's
  // own is gone: the text of the last row written at or above the cursor
  // (why the door ended: "Carrier lost ...", an error, the goodbye).
  void SayLastWords() {
    if (!drawn_) return;
    std::string words;
    for (int row = std::clamp<int>(last_image_.cursor_row, 1, 23);
         row >= 1 && words.empty(); --row) {
      words = last_image_.RowText(row);
      while (!words.empty() && (words.back() == ' ' || words.back() == '\0')) {
        words.pop_back();
      }
    }
    const size_t start = words.find_first_not_of(std::string(" \0", 2));
    std::string text = clear_after_;
    if (start != std::string::npos) {
      for (char ch : words.substr(start)) {
        const auto code = static_cast<uint8_t>(ch);
        if (utf8_) {
          text += Cp437ToUtf8(code);
        } else {
          text.push_back(static_cast<char>(AsciiFallback(code)));
        }
      }
      text += "\r\n";
    }
    WriteAll(text);
  }

  void WriteAll(std::string_view bytes) {
    WriteWhole(out_fd_, bytes, std::chrono::seconds(5), {},
               WriteTarget::kTerminal);
  }

  // Takes the terminal's size as it is now. ncurses learns of a resize only
  // inside its own update, after this frame would have been laid out for
  // the old size, and only when SIGWINCH reached it while the door waited.
  void FollowTerminalSize() {
    const std::optional<TerminalSize> size = TerminalSizeOf(out_fd_);
    if (size && (size->rows != LINES || size->columns != COLS)) {
      resize_term(size->rows, size->columns);
    }
  }

  // The shell's pseudo-terminal and its relay to this terminal, in raw mode
  // meanwhile. False (nothing changed) when there is no pseudo-terminal.
  bool StartRelay() {
    const TerminalSize size =
        TerminalSizeOf(out_fd_).value_or(TerminalSize{kRows, kColumns});
    if (!relay_pty_.Open(size.rows, size.columns)) return false;
    if (!relay_.Open()) {
      relay_pty_.Close();
      return false;
    }
    termios raw = restore_.saved;
    cfmakeraw(&raw);
    tcsetattr(out_fd_, TCSANOW, &raw);
    relay_.Start([this, size = size]() mutable { return RelayPass(size); });
    return true;
  }

  void StopRelay() {
    relay_.Stop();
    relay_.Close();
    relay_pty_.Close();
  }

  // Bytes both ways, waiting up to a second for them; false once the
  // terminal has hung up (the shell is hung up with it). The terminal is not
  // the door's, so no SIGWINCH tells of a new size: it is looked at on every
  // pass.
  bool RelayPass(TerminalSize& size) {
    pollfd fds[3] = {{relay_.stop_fd(), POLLIN, 0},
                     {in_fd_, POLLIN, 0},
                     {relay_pty_.master(), POLLIN, 0}};
    poll(fds, 3, 1000);
    if (relay_.stopping()) return false;
    char buffer[4096];
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ReadNow(in_fd_, buffer, sizeof buffer);
      if (n < 0) {
        relay_pty_.HangUp();
        dead_ = true;
        return false;
      }
      relay_pty_.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
    if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = ReadNow(relay_pty_.master(), buffer, sizeof buffer);
      if (n > 0) WriteAll(std::string_view(buffer, static_cast<size_t>(n)));
    }
    const std::optional<TerminalSize> now = TerminalSizeOf(out_fd_);
    if (now && *now != size) {
      size = *now;
      relay_pty_.Resize(size.rows, size.columns);
    }
    return true;
  }

  void SetUpColours() {
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
      colours_ = Colours::kSixteen;
      for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
          init_pair(static_cast<short>(1 + fg * 8 + bg),
                    static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                    kCursesColour[bg]);
        }
      }
    } else if (COLOR_PAIRS >= 64) {
      // Pair 0 cannot be set: light grey on black, the usual text colour,
      // takes it; the other 63 pairs are ours.
      colours_ = Colours::kEight;
      for (int fg = 0; fg < 8; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
          const int pair = ((fg ^ 7) << 3) | bg;
          if (pair != 0) {
            init_pair(static_cast<short>(pair), kCursesColour[fg],
                      kCursesColour[bg]);
          }
        }
      }
    }
  }

  void DrawCell(int row, int column, Cell cell) {
    const int fg = cell.attr & 0x0F;
    const int bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = (cell.attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
    short pair = 0;
    switch (colours_) {
      case Colours::kSixteen:
        pair = static_cast<short>(1 + fg * 8 + bg);
        break;
      case Colours::kEight:
        pair = static_cast<short>((((fg & 7) ^ 7) << 3) | bg);
        if ((fg & 8) != 0) attrs |= A_BOLD;
        break;
      case Colours::kNone:
        if (bg != 0) attrs |= A_REVERSE;
        if ((fg & 8) != 0) attrs |= A_BOLD;
        break;
    }
    wchar_t text[2] = {utf8_ ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                             : AsciiFallback(cell.ch),
                       L'\0'};
    cchar_t glyph;
    setcchar(&glyph, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &glyph);
  }

  bool WaitReadable(int timeout_ms) {
    pollfd p{in_fd_, POLLIN, 0};
    int n;
    do {
      n = poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    if ((p.revents & POLLIN) == 0) {
      // Hung up or broken: the keyboard is gone for good.
      if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) dead_ = true;
      return false;
    }
    return true;
  }

  // Reads what the terminal has sent, without waiting, into keys_.
  void ReadAvailable() {
    if (!WaitReadable(0)) return;
    char buffer[256];
    const ssize_t n = ReadNow(in_fd_, buffer, sizeof buffer);
    if (n < 0) dead_ = true;
    if (n <= 0) return;
    const auto now = SteadyClock::now();
    for (ssize_t i = 0; i < n; ++i) {
      if (auto key = decoder_.Feed(static_cast<uint8_t>(buffer[i]), now)) {
        keys_.push_back(*key);
      }
    }
  }

  const int in_fd_;
  const int out_fd_;
  bool owns_fds_;
  const ShellRelay relay_by_;
  bool saved_ = false;  // restore_.saved holds the terminal's settings
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  SCREEN* screen_ = nullptr;
  bool utf8_ = true;
  Colours colours_ = Colours::kNone;
  RestoreState restore_;
  int restore_slot_ = -1;
  bool suspended_ = false;
  bool dead_ = false;  // the terminal hung up

  // The frame on the terminal, laid out as drawn_layout_.
  std::array<Cell, kRows * kColumns> shown_{};
  bool drawn_ = false;
  Layout drawn_layout_;
  ScreenImage last_image_;  // as last presented, for the last words
  std::string term_;
  std::string clear_after_;  // terminfo "clear" when there is no rmcup

  ShellPty relay_pty_;
  RelayThread relay_;
  int cursor_state_ = -1;  // curs_set value last sent; -1 unknown
  std::optional<uint64_t> bells_seen_;

  KeyDecoder decoder_;
  std::deque<std::string> keys_;
};

}  // namespace

std::unique_ptr<Console> TerminalConsole(int in_fd, int out_fd, bool owns_fds,
                                         const std::string& term,
                                         ShellRelay relay) {
  auto console =
      std::make_unique<CursesConsole>(in_fd, out_fd, owns_fds, relay);
  if (!console->Start(term)) {
    console->DisownFds();  // they stay the caller's
    return nullptr;
  }
  return console;
}

}  // namespace qorvetta
