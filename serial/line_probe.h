// What a serial line's device is, found without opening it: opening a serial
// port raises its modem lines, which a node check must not do.
#ifndef QORVETTA_SERIAL_LINE_PROBE_H_
#define QORVETTA_SERIAL_LINE_PROBE_H_

#include <string>

namespace qorvetta {

enum class LineDeviceState {
  kMissing,      // nothing is there
  kNotTerminal,  // a file or a device that is no terminal
  kNoUart,       // a serial port the kernel knows, with no UART behind it
  kTerminal,     // a terminal: a pseudo-terminal or a serial port
};

LineDeviceState ProbeLineDevice(const std::string& device);

// True for the major device number of a Unix 98 pseudo-terminal slave
// (/dev/pts/N: majors 136 to 143).
constexpr bool IsPseudoTerminalSlaveMajor(unsigned major_number) {
  return major_number >= 136 && major_number <= 143;
}

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_LINE_PROBE_H_
