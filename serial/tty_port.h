// The built-in driver: the line as a terminal device (a serial port, or a
// pseudo-terminal's slave for a caller connected through a terminal server).
#ifndef QORVETTA_SERIAL_TTY_PORT_H_
#define QORVETTA_SERIAL_TTY_PORT_H_

#include <termios.h>

#include <string>

#include "platform/environment.h"
#include "serial/descriptor_port.h"

namespace qorvetta {

// The device of port `port_number`: LINTEL_COMn when set, else
// /dev/ttyS<n-1>.
std::string TtyDevicePath(const Environment& env, int port_number);

class TtyPort : public DescriptorPort {
 public:
  // Takes ownership of `fd`, open non-blocking on the terminal device `name`,
  // and sets the line up: raw mode, speed kept, XON/XOFF and RTS/CTS, CLOCAL
  // and HUPCL off, DTR and RTS raised. Throws Fault 68 (and closes `fd`) when
  // it is not a terminal. A device already hung up gives a port without
  // carrier.
  TtyPort(int fd, std::string name);
  // Puts back the settings and modem lines it found and closes the fd.
  ~TtyPort() override;
  TtyPort(const TtyPort&) = delete;
  TtyPort& operator=(const TtyPort&) = delete;

  int ReceiveByte() override;
  void PurgeInput() override;
  // DCD where the device has modem lines; on a pseudo-terminal, which has
  // none, the other side still open. False once a hang-up was seen.
  bool CarrierDetect() override;
  void SetDtr(bool raised) override;
  size_t Send(std::string_view bytes) override;

 private:
  // Async-signal-safe: also run by the restoring signal handlers.
  void Restore();
  static void RestoreFromSignal(void* self);
  // The device, both ways.
  int fd() const { return in_fd_; }

  std::string name_;
  bool have_settings_ = false;
  termios found_{};
  bool has_modem_lines_ = false;
  int found_modem_lines_ = 0;
  int restore_slot_ = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_TTY_PORT_H_
