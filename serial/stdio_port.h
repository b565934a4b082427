// The FOSSIL driver: the line is the connection the BBS hands a native door,
// received bytes on standard input and sent bytes on standard output (pipes,
// sockets or a terminal). The descriptors belong to the BBS: the port only
// borrows them and puts back every setting it changed.
#ifndef QORVETTA_SERIAL_STDIO_PORT_H_
#define QORVETTA_SERIAL_STDIO_PORT_H_

#include <termios.h>
#include <unistd.h>

#include "serial/descriptor_port.h"

namespace qorvetta {

class StdioPort : public DescriptorPort {
 public:
  // True when `in_fd` is open for reading and `out_fd` for writing.
  static bool Usable(int in_fd, int out_fd);

  // Makes both descriptors non-blocking and, when `in_fd` is a terminal,
  // puts it in raw mode. Both must be Usable.
  explicit StdioPort(int in_fd = STDIN_FILENO, int out_fd = STDOUT_FILENO);
  // Puts back the descriptor flags and terminal settings; closes neither.
  ~StdioPort() override;
  StdioPort(const StdioPort&) = delete;
  StdioPort& operator=(const StdioPort&) = delete;

  int ReceiveByte() override;
  void PurgeInput() override;
  // False once the input has ended (after the keys sent before its end are
  // read), the output has hung up, or a write failed.
  bool CarrierDetect() override;
  // The connection has no DTR of its own to drive.
  void SetDtr(bool) override {}
  size_t Send(std::string_view bytes) override;

 private:
  // Async-signal-safe: also run by the restoring signal handlers.
  void Restore();
  static void RestoreFromSignal(void* self);

  int in_flags_ = -1;
  int out_flags_ = -1;
  bool raw_ = false;
  termios found_{};
  int restore_slot_ = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_STDIO_PORT_H_
