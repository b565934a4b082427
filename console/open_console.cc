// Which terminal shows the sysop's console: LINTEL_CONSOLE names a device
// ("none" for no console, "listen:PATH" for a console served on a socket
// that `qorvetta --attach PATH` shows); unset, the door's own standard input
// and output when they are a terminal and are not the line. Whatever cannot be
// opened gives a headless console: the door runs on without a local screen.
#include "console/open_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/socket_console.h"

namespace qorvetta {
namespace {

constexpr std::string_view kListenPrefix = "listen:";
constexpr int kDeviceFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;

// The terminal type for a device: $TERM, else what a Linux virtual console
// or, most likely, an xterm-like emulator is.
std::string TermFor(const Environment& env, const std::string& device) {
  std::string term = env.GetOr("TERM");
  if (!term.empty()) return term;
  if (device.rfind("/dev/tty", 0) == 0 && device.size() > 8 &&
      device[8] >= '0' && device[8] <= '9') {
    return "linux";
  }
  return "xterm";
}

}  // namespace

bool ConsoleOnStandardIo(const Environment& env, bool may_use_stdio) {
  return env.GetOr("LINTEL_CONSOLE").empty() && may_use_stdio &&
         isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

std::optional<std::string> ConsoleDeviceRefusal(const std::string& device) {
  const int fd = open(device.c_str(), kDeviceFlags | O_NONBLOCK);
  if (fd < 0) {
    return errno == ENOENT ? std::string("does not exist")
                           : std::string(std::strerror(errno));
  }
  const bool terminal = isatty(fd);
  close(fd);
  if (!terminal) return "is not a terminal";
  return std::nullopt;
}

std::unique_ptr<Console> OpenConsole(const Environment& env,
                                     bool may_use_stdio) {
  std::optional<std::string> device = env.Get("LINTEL_CONSOLE");
  if (device && !device->empty()) {
    if (*device == "none") return HeadlessConsole();
    if (device->starts_with(kListenPrefix)) {
      // A path a running door serves (or that cannot hold a socket) leaves
      // this door headless: its caller is served all the same, and --check
      // tells the sysop why nobody can attach.
      if (auto console = SocketConsole(device->substr(kListenPrefix.size()))) {
        return console;
      }
      return HeadlessConsole();
    }
    int fd = open(device->c_str(), kDeviceFlags);
    if (fd < 0) return HeadlessConsole();
    if (auto console = TerminalConsole(fd, fd, true, TermFor(env, *device))) {
      return console;
    }
    close(fd);
    return HeadlessConsole();
  }
  if (!ConsoleOnStandardIo(env, may_use_stdio)) return HeadlessConsole();
  if (auto console = TerminalConsole(STDIN_FILENO, STDOUT_FILENO, false,
                                     TermFor(env, ""))) {
    return console;
  }
  return HeadlessConsole();
}

}  // namespace qorvetta
