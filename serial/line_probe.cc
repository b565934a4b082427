#include "serial/line_probe.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/blanks.h"
#include "platform/fault.h"
#include "platform/text_file.h"

namespace qorvetta {

namespace {

// True for a terminal device: a pseudo-terminal's slave, or a device the
// kernel lists among its terminals (its sysfs directory in `sysfs_dir`).
bool IsTerminalDevice(dev_t device, std::string& sysfs_dir) {
  const unsigned int dev_major = major(device);
  if (IsPseudoTerminalSlaveMajor(dev_major)) return true;
  const std::string link = "/sys/dev/char/" + std::to_string(dev_major) + ":" +
                           std::to_string(minor(device));
  char resolved[PATH_MAX];
  if (realpath(link.c_str(), resolved) == nullptr) return false;
  const std::string target = resolved;
  if (target.find("/tty/") == std::string::npos) return false;
  sysfs_dir = target;
  return true;
}

// A serial port the kernel knows but that has no UART behind it.
bool PortHasNoUart(const std::string& sysfs_dir) {
  if (sysfs_dir.empty()) return false;
  std::vector<std::string> type;
  try {
    type = ReadTextLines(sysfs_dir + "/type", 1);
  } catch (const Fault&) {
    return false;
  }
  return !type.empty() && TrimBlanks(type.front()) == "0";
}

}  // namespace

LineDeviceState ProbeLineDevice(const std::string& device) {
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) return LineDeviceState::kMissing;
  std::string sysfs_dir;
  if (!S_ISCHR(st.st_mode) || !IsTerminalDevice(st.st_rdev, sysfs_dir)) {
    return LineDeviceState::kNotTerminal;
  }
  if (PortHasNoUart(sysfs_dir)) return LineDeviceState::kNoUart;
  return LineDeviceState::kTerminal;
}

}  // namespace qorvetta
