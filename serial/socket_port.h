// The line as a connected stream socket (TCP or Unix) that the BBS handed the
// door as an open descriptor. The descriptor belongs to the BBS: the port
// changes none of its flags and never closes it, so a line reset opens the
// same connection again.
#ifndef QORVETTA_SERIAL_SOCKET_PORT_H_
#define QORVETTA_SERIAL_SOCKET_PORT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "serial/descriptor_port.h"

namespace qorvetta {

class SocketPort : public DescriptorPort {
 public:
  // True when `fd` is an open, connected stream socket.
  static bool Usable(int fd) { return !Problem(fd); }
  // Why `fd` is no open, connected stream socket, in the words of a fault's
  // reason ("not a socket", the system's reason the socket has no peer);
  // nothing when it is one.
  static std::optional<std::string> Problem(int fd);

  // `fd` must be Usable.
  explicit SocketPort(int fd);
  SocketPort(const SocketPort&) = delete;
  SocketPort& operator=(const SocketPort&) = delete;

  int ReceiveByte() override;
  void PurgeInput() override;
  // False once the other side closed (end of file), reset the connection, or
  // hung up, or a send failed; also after SIGHUP or SIGPIPE.
  bool CarrierDetect() override;
  // A socket has no DTR to drive.
  void SetDtr(bool) override {}
  size_t Send(std::string_view bytes) override;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_SOCKET_PORT_H_
