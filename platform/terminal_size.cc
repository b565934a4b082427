/*
 * Asks the kernel for a terminal's window size, through an open descriptor or through a device
 * path opened just for the question.
 */
#include "platform/terminal_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qorvetta {

std::optional<TerminalSize> TerminalSizeOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

std::optional<TerminalSize> TerminalDeviceSize(const std::string& path) {
  // O_NONBLOCK keeps the open of a serial line from waiting for carrier.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::optional<TerminalSize> size =
      isatty(fd) ? TerminalSizeOf(fd) : std::nullopt;
  close(fd);
  return size;
}

}  // namespace qorvetta
