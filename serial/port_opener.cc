// The real devices behind ComOpen.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "platform/fault.h"
#include "serial/port.h"
#include "serial/stdio_port.h"
#include "serial/tty_port.h"

namespace qorvetta {
namespace {

// Keeps each terminal device it opened open until the opener itself goes
// (at the program's end), so that the close and reopen of a line reset is
// never the device's last close: the line is not hung up, and a caller who
// hangs up meanwhile is found without carrier at the reopen instead of as a
// device that has vanished (a pseudo-terminal's slave goes with its master).
class RealOpener : public PortOpener {
 public:
  explicit RealOpener(const Environment& env) : env_(env) {}
  ~RealOpener() override {
    for (auto& [port, fd] : held_) close(fd);
  }

  std::unique_ptr<Port> OpenBuiltIn(int port_number, int /*irq*/) override {
    std::string path = TtyDevicePath(env_, port_number);
    if (port_number < 1) {
      throw Fault(kDeviceUnavailable, "port " + std::to_string(port_number),
                  "no serial port has that number");
    }
    auto held = held_.find(port_number);
    int fd;
    if (held != held_.end()) {
      fd = fcntl(held->second, F_DUPFD_CLOEXEC, 0);
      if (fd < 0) ThrowErrno(errno, path);
    } else {
      fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) ThrowOpenFault(errno, path);
    }
    auto port = std::make_unique<TtyPort>(fd, path);
    if (held == held_.end()) {
      int keep = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (keep >= 0) held_[port_number] = keep;
    }
    return port;
  }

  std::unique_ptr<Port> OpenFossil(int /*port_number*/,
                                   uint16_t& status) override {
    if (!StdioPort::Usable(STDIN_FILENO, STDOUT_FILENO)) {
      status = 0;
      return nullptr;
    }
    status = kFossilSignature;
    return std::make_unique<StdioPort>();
  }

 private:
  // A permission or I/O fault says so; anything else (no such device, not
  // a device, busy) is "Device unavailable".
  [[noreturn]] static void ThrowOpenFault(int err, const std::string& path) {
    if (err == EACCES || err == EPERM || err == EIO) ThrowErrno(err, path);
    throw Fault(kDeviceUnavailable, path, SystemReason(err));
  }

  const Environment& env_;
  std::map<int, int> held_;  // port number -> kept descriptor
};

}  // namespace

std::unique_ptr<PortOpener> RealPortOpener(const Environment& env) {
  return std::make_unique<RealOpener>(env);
}

}  // namespace qorvetta
