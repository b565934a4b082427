// The line as a connected stream socket (TCP or Unix) that the BBS handed the
// door as an open descriptor. The descriptor belongs to the BBS: the port
// changes none of its flags and never closes it, so a line reset opens the
// same connection again.
#ifndef QORVETTA_SERIAL_SOCKET_PORT_H_
#define QORVETTA_SERIAL_SOCKET_PORT_H_

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "serial/fd_io.h"
#include "serial/output_drain.h"
#include "serial/port.h"

namespace qorvetta {

class SocketPort : public Port {
 public:
  // True when `fd` is an open, connected stream socket.
  static bool Usable(int fd);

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
  void Drain(std::chrono::milliseconds limit) override {
    DrainOutput(fd_, limit);
  }
  int WaitFd() const override { return fd_; }
  size_t Untaken() override { return UntakenOutput(fd_); }
  size_t Waiting() override { return count_ + ReceivedWaiting(fd_); }

  void set_send_stall_limit(std::chrono::milliseconds limit) {
    stall_limit_ = limit;
  }

 private:
  // Reads what the kernel holds into the ring, as far as there is room.
  void Fill();

  int fd_;
  bool ended_ = false;
  std::array<uint8_t, 2048> ring_{};
  size_t head_ = 0;   // next byte to read
  size_t count_ = 0;  // bytes waiting
  std::chrono::milliseconds stall_limit_ = kSendStallLimit;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_SOCKET_PORT_H_
