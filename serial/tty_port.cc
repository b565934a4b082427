#include "serial/tty_port.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/fault.h"
#include "platform/terminal_restore.h"
#include "serial/hangup_signals.h"

namespace qorvetta {

std::string TtyDevicePath(const Environment& env, int port_number) {
  std::string named = env.GetOr("LINTEL_COM" + std::to_string(port_number));
  if (!named.empty()) return named;
  return "/dev/ttyS" + std::to_string(port_number - 1);
}

TtyPort::TtyPort(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  if (tcgetattr(fd_, &found_) != 0) {
    if (errno != EIO) {
      close(fd_);
      throw Fault(kDeviceUnavailable, name_);
    }
    // A terminal whose other side is already gone: nothing to set up or put
    // back, and no carrier.
    hung_up_ = true;
    return;
  }
  have_settings_ = true;
  SetNonBlocking(fd_);

  int lines = 0;
  // A pseudo-terminal has no modem lines (ENOTTY or EINVAL).
  has_modem_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
  found_modem_lines_ = lines;

  restore_slot_ = RegisterTerminalRestore(&TtyPort::RestoreFromSignal, this);

  termios t = found_;
  MakeLineRaw(t);
  t.c_cflag |= CRTSCTS;
  // CLOCAL off lets the kernel report a dropped carrier; HUPCL off keeps
  // DTR up when the line reset closes and reopens the device.
  t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | HUPCL);
  tcsetattr(fd_, TCSANOW, &t);
  if (has_modem_lines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &raise);
  }
}

TtyPort::~TtyPort() {
  UnregisterTerminalRestore(restore_slot_);
  Restore();
  close(fd_);
}

void TtyPort::Restore() {
  if (!have_settings_) return;
  if (has_modem_lines_) {
    int raised = found_modem_lines_ & (TIOCM_DTR | TIOCM_RTS);
    int lowered = ~found_modem_lines_ & (TIOCM_DTR | TIOCM_RTS);
    if (raised != 0) ioctl(fd_, TIOCMBIS, &raised);
    if (lowered != 0) ioctl(fd_, TIOCMBIC, &lowered);
  }
  tcsetattr(fd_, TCSANOW, &found_);
}

void TtyPort::RestoreFromSignal(void* self) {
  static_cast<TtyPort*>(self)->Restore();
}

int TtyPort::ReceiveByte() {
  bool ended = false;
  int b = input_.Next(fd_, ended);
  if (ended) hung_up_ = true;
  return b;
}

void TtyPort::PurgeInput() {
  tcflush(fd_, TCIFLUSH);
  input_.Clear();
}

bool TtyPort::CarrierDetect() {
  if (hung_up_ || HangupSeen()) return false;
  if (PolledHangUp(fd_)) {
    hung_up_ = true;
    return false;
  }
  if (!has_modem_lines_) return true;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) {
    // EIO: the kernel hung the line up when DCD dropped.
    hung_up_ = true;
    return false;
  }
  return (lines & TIOCM_CAR) != 0;
}

void TtyPort::SetDtr(bool raised) {
  if (!has_modem_lines_) return;
  int dtr = TIOCM_DTR;
  ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &dtr);
}

size_t TtyPort::Send(std::string_view bytes) {
  if (hung_up_ || HangupSeen()) return 0;
  size_t sent = WriteWhole(
      fd_, bytes, stall_limit_, [this] { return CarrierDetect(); },
      WriteTarget::kTerminal);
  // One send that could not finish ends the line, as on the other back-ends:
  // a caller who has stopped the output (XOFF, CTS) or gone would otherwise
  // hold every later send for the whole stall limit again.
  if (sent < bytes.size()) {
    hung_up_ = true;
    // What the line still holds will never be delivered; dropping it keeps
    // the close from waiting on it.
    tcflush(fd_, TCOFLUSH);
  }
  return sent;
}

}  // namespace qorvetta
