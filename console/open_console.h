// The sysop's console devices and the choice among them: a terminal drawn
// with ncursesw (LINTEL_CONSOLE names a device, else standard input and
// output when they are a terminal and not the line), a socket that
// `--attach` reaches ("listen:PATH", console/socket_console.h), or none.
#ifndef QORVETTA_CONSOLE_OPEN_CONSOLE_H_
#define QORVETTA_CONSOLE_OPEN_CONSOLE_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "terminal/console.h"

namespace qorvetta {

// The smallest terminal that shows the whole console: rows 1-23 less one
// (scrolled by a row) and both status rows. A smaller one says so.
inline constexpr int kMinConsoleRows = 24;
inline constexpr int kMinConsoleColumns = 80;

// A console that shows nothing and has no keys.
std::unique_ptr<Console> HeadlessConsole();

// The console for this run: `LINTEL_CONSOLE` names a device, "none" means
// headless; unset, standard input and output are used when they are a
// terminal and `may_use_stdio`. Falls back to headless.
std::unique_ptr<Console> OpenConsole(const Environment& env,
                                     bool may_use_stdio);

// Whether OpenConsole(env, may_use_stdio) would draw on the door's standard
// input and output: LINTEL_CONSOLE is unset or empty, `may_use_stdio`, and
// both are a terminal.
bool ConsoleOnStandardIo(const Environment& env, bool may_use_stdio);

// Why OpenConsole would run headless with the device `device` named in
// LINTEL_CONSOLE ("does not exist", the system's reason for refusing the
// open, "is not a terminal"), found by opening it as the door does (without
// waiting, and without making it a controlling terminal) and closing it
// again; nothing when the door would draw on it.
std::optional<std::string> ConsoleDeviceRefusal(const std::string& device);

// Who relays the sysop's shell while a terminal console is suspended.
enum class ShellRelay {
  // The console: a terminal that is not the process's controlling terminal
  // gets a pseudo-terminal of its own for the shell, relayed by a thread of
  // the console's (the door's console; the shell runs on that terminal).
  kByConsole,
  // Whoever suspends the console: the terminal is left as it is, and
  // nothing of the console reads it until Resume() (the attach client,
  // which reads the terminal itself and relays the door's shell).
  kBySuspender,
};

// A console drawn with ncursesw on the terminal open at `in_fd` (keys) and
// `out_fd` (the screen), usually one descriptor, of terminfo type `term`.
// The console closes the descriptors at the end when `owns_fds`. The
// terminal's settings are put back when the console is destroyed and on
// SIGTERM, SIGINT and SIGQUIT. Returns nullptr when the terminal cannot be
// set up (unknown type, not a terminal); the descriptors are then left open.
std::unique_ptr<Console> TerminalConsole(
    int in_fd, int out_fd, bool owns_fds, const std::string& term,
    ShellRelay relay = ShellRelay::kByConsole);

}  // namespace qorvetta

#endif  // QORVETTA_CONSOLE_OPEN_CONSOLE_H_
