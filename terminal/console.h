// The sysop's console as the kit sees it: where the local screen is shown
// and the local keyboard is read. The devices behind it are console/'s
// (console/open_console.h: a terminal drawn with ncursesw, a socket that
// `--attach` reaches, or none); tests use a console with queued keys.
#ifndef QORVETTA_TERMINAL_CONSOLE_H_
#define QORVETTA_TERMINAL_CONSOLE_H_

#include <chrono>
#include <optional>
#include <string>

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

  // Whether nothing given to the console can be seen now (no terminal, or
  // nobody attached to a socket console): what is drawn only for the sysop
  // may then be drawn late, as long as it comes out as it would have on
  // time, and presented before the console is served again (someone who
  // attaches wakes the wait through WaitFd()).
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

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_CONSOLE_H_
