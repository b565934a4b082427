// The size a terminal tells (TIOCGWINSZ), in the kernel's own unsigned
// 16-bit rows and columns.
#ifndef QORVETTA_PLATFORM_TERMINAL_SIZE_H_
#define QORVETTA_PLATFORM_TERMINAL_SIZE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace qorvetta {

struct TerminalSize {
  uint16_t rows = 0;
  uint16_t columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The size of the terminal open at `fd`; nothing when it is not a terminal
// or tells no size (0 rows or columns).
std::optional<TerminalSize> TerminalSizeOf(int fd);

// The size of the terminal device at `path`, looked at without changing it
// or making it anyone's controlling terminal; nothing when it is not a
// terminal or tells no size.
std::optional<TerminalSize> TerminalDeviceSize(const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_TERMINAL_SIZE_H_
