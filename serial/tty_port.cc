#include "serial/tty_port.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fault.h"
#include "platform/terminal_restore.h"

namespace qorvetta {

std::string TtyDevicePath(const Environment& env, int port_number) {
  std::string named = env.GetOr("LINTEL_COM" + std::to_string(port_number));
  if (!named.empty()) return named;
  return "/dev/ttyS" + std::to_string(port_number - 1);
}

TtyPort::TtyPort(int device_fd, std::string name)
    : DescriptorPort(device_fd, device_fd, ReadSource::kAny),
      name_(std::move(name)) {
  if (tcgetattr(fd(), &found_) != 0) {
    if (errno != EIO) {
      const int err = errno;
      close(fd());
      throw Fault(kDeviceUnavailable, name_,
                  err == ENOTTY ? "not a terminal device" : SystemReason(err));
    }
    // A terminal whose other side is already gone: nothing to set up or put
    // back, and no carrier.
    ended_ = true;
    return;
  }
  have_settings_ = true;
  SetNonBlocking(fd());

  int lines = 0;
  // A pseudo-terminal has no modem lines (ENOTTY or EINVAL).
  has_modem_lines_ = ioctl(fd(), TIOCMGET, &lines) == 0;
  found_modem_lines_ = lines;

  restore_slot_ = RegisterTerminalRestore(&TtyPort::RestoreFromSignal, this);

  termios t = found_;
  MakeLineRaw(t);
  t.c_cflag |= CRTSCTS;
  // CLOCAL off lets the kernel report a dropped carrier; HUPCL off keeps
  // DTR up when the line reset closes and reopens the device.
  t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | HUPCL);
  tcsetattr(fd(), TCSANOW, &t);
  if (has_modem_lines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd(), TIOCMBIS, &raise);
  }
}

TtyPort::~TtyPort() {
  UnregisterTerminalRestore(restore_slot_);
  Restore();
  close(fd());
}

void TtyPort::Restore() {
  if (!have_settings_) return;
  if (has_modem_lines_) {
    int raised = found_modem_lines_ & (TIOCM_DTR | TIOCM_RTS);
    int lowered = ~found_modem_lines_ & (TIOCM_DTR | TIOCM_RTS);
    if (raised != 0) ioctl(fd(), TIOCMBIS, &raised);
    if (lowered != 0) ioctl(fd(), TIOCMBIC, &lowered);
  }
  tcsetattr(fd(), TCSANOW, &found_);
}

void TtyPort::RestoreFromSignal(void* self) {
  static_cast<TtyPort*>(self)->Restore();
}

int TtyPort::ReceiveByte() {
  // What the device still holds is read even after a hang-up was seen (a
  // send that stalled): only a failed read ends the reading.
  bool ended = false;
  int b = input_.Next(fd(), ended);
  if (ended) ended_ = true;
  return b;
}

void TtyPort::PurgeInput() {
  tcflush(fd(), TCIFLUSH);
  input_.Clear();
}

bool TtyPort::CarrierDetect() {
  if (Gone()) return false;
  if (PolledHangUp(fd())) {
    ended_ = true;
    return false;
  }
  if (!has_modem_lines_) return true;
  int lines = 0;
  if (ioctl(fd(), TIOCMGET, &lines) != 0) {
    // EIO: the kernel hung the line up when DCD dropped.
    ended_ = true;
    return false;
  }
  return (lines & TIOCM_CAR) != 0;
}

void TtyPort::SetDtr(bool raised) {
  if (!has_modem_lines_) return;
  int dtr = TIOCM_DTR;
  ioctl(fd(), raised ? TIOCMBIS : TIOCMBIC, &dtr);
}

size_t TtyPort::Send(std::string_view bytes) {
  // One send that could not finish ends the line, as on the other back-ends:
  // a caller who has stopped the output (XOFF, CTS) or gone would otherwise
  // hold every later send for the whole stall limit again.
  const bool was_gone = Gone();
  const size_t sent = SendWhole(
      bytes, [this] { return CarrierDetect(); }, WriteTarget::kTerminal);
  // What the line still holds will never be delivered; dropping it keeps
  // the close from waiting on it.
  if (!was_gone && sent < bytes.size()) tcflush(fd(), TCOFLUSH);
  return sent;
}

}  // namespace qorvetta
