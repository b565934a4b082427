// The sysop's console: where the local screen is shown and the local keyboard
// is read. The real console draws with ncursesw on the sysop's terminal
// (LINTEL_CONSOLE: a device, "listen:PATH" for a socket that `--attach`
// reaches, or "none"; else standard input and output when they are a terminal
// and not the line) or runs headless; tests use a console with queued keys.
#ifndef QORVETTA_CONSOLE_CONSOLE_H_
#define QORVETTA_CONSOLE_CONSOLE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/environment.h"
#include "terminal/local_screen.h"
#include "terminal/screen_image.h"

namespace qorvetta {

class Console {
 public:
  virtual ~Console() = default;

  // Brings the sysop's terminal up to date with `image` (cells, cursor,
  // new bells). Cheap when nothing changed.
  virtual void Present(const ScreenImage& image) = 0;
  // The same for the door's screen model.
  void Present(const LocalScreen& screen) { Present(ImageOf(screen)); }

  // The next key of the local keyboard as a PC key text, or "" when none is
  // waiting: one byte for an ordinary key (Esc 27, Backspace 8, Enter 13), a
  // zero byte and the scan code for an extended key (Up "\0H", F10 "\0D",
  // Alt-X "\0-"). Never blocks, but for a few hundredths of a second just
  // after an Esc, to tell the Esc key from the start of a key sequence.
  virtual std::string ReadKey() = 0;

  // Discards every key waiting (the BIOS keyboard buffer emptied).
  virtual void DiscardKeys() = 0;

  // A descriptor that becomes readable when a key may be waiting, for poll();
  // -1 when the console has no keyboard.
  virtual int WaitFd() const = 0;

  // Whether the sysop's terminal has gone for good (hung up, end of file, a
  // read error): no key can come from it again. A door with no line, whose
  // caller is the sysop at that terminal, ends then. Looks without waiting.
  virtual bool TerminalGone() { return false; }

  // Whether a key has already been taken in (while the screen was brought up
  // to date) and waits for ReadKey(): its descriptor no longer shows it, so
  // a wait must not sleep then.
  virtual bool KeyWaiting() const { return false; }

  // How long until the console must be served although nothing arrives (a
  // client that has taken nothing for too long, to be dropped), for a wait's
  // end; nothing when it needs no such service.
  virtual std::optional<std::chrono::milliseconds> UntilServiceDue() const {
    return std::nullopt;
  }

  // Whether nothing given to the console can ever be seen (no terminal, and
  // no client can attach): what is drawn only for the sysop may then be
  // drawn late, as long as it comes out as it would have on time.
  virtual bool ShowsNothing() const { return false; }

  // Leaves the terminal to a program run on it (the sysop's shell): returns
  // the terminal's descriptor, or -1 when there is no terminal. Resume()
  // takes the terminal back and redraws the whole screen.
  virtual int Suspend() = 0;
  virtual void Resume() = 0;

  // While suspended: the terminal type of the descriptor Suspend() gave (the
  // sysop's own terminal's), for the program's TERM; "" when not known.
  virtual std::string ShellTerm() const { return ""; }
};

// The smallest terminal that shows the whole console: rows 1-23 less one
// (scrolled by a row) and both status rows. A smaller one says so.
inline constexpr int kMinConsoleRows = 24;
inline constexpr int kMinConsoleColumns = 80;

// The rows and columns the terminal open at `fd` tells; nothing when it is
// not a terminal or tells no size (0 rows or columns).
std::optional<std::pair<uint16_t, uint16_t>> TerminalSize(int fd);

// The rows and columns of the terminal device at `path`, looked at without
// changing it or making it anyone's controlling terminal; nothing when it
// is not a terminal or tells no size.
std::optional<std::pair<int, int>> TerminalDeviceSize(const std::string& path);

// A console that shows nothing and has no keys.
std::unique_ptr<Console> HeadlessConsole();

// The console for this run: `LINTEL_CONSOLE` names a device, "none" means
// headless; unset, standard input and output are used when they are a
// terminal and `stdio_is_line` is false. Falls back to headless.
std::unique_ptr<Console> OpenConsole(const Environment& env,
                                     bool stdio_is_line);

// A console drawn with ncursesw on the terminal open at `in_fd` (keys) and
// `out_fd` (the screen), usually one descriptor, of terminfo type `term`.
// The console closes the descriptors at the end when `owns_fds`. The
// terminal's settings are put back when the console is destroyed and on
// SIGTERM, SIGINT and SIGQUIT. Returns nullptr when the terminal cannot be
// set up (unknown type, not a terminal); the descriptors are then left open.
std::unique_ptr<Console> TerminalConsole(int in_fd, int out_fd, bool owns_fds,
                                         const std::string& term);

}  // namespace qorvetta

#endif  // QORVETTA_CONSOLE_CONSOLE_H_
