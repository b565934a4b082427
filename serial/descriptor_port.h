// What the three back-ends of the line over descriptors share (TtyPort,
// StdioPort, SocketPort): the descriptor a wait polls and the one sent to,
// a small receive buffer that never blocks, whole sends under the stall
// limit, the drain at exit, and the line's raw terminal mode. Moving the
// bytes themselves is platform/descriptor_io's.
#ifndef QORVETTA_SERIAL_DESCRIPTOR_PORT_H_
#define QORVETTA_SERIAL_DESCRIPTOR_PORT_H_

#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/descriptor_io.h"
#include "serial/port.h"

namespace qorvetta {

// How long a send may go without progress (the line paused by XOFF or CTS,
// or nobody reading) before it gives up on the rest of the string.
inline constexpr std::chrono::milliseconds kSendStallLimit{60000};

// Bytes read ahead from a descriptor, never waiting.
class ReadBuffer {
 public:
  explicit ReadBuffer(ReadSource source) : source_(source) {}

  // The next byte, reading what the kernel holds when the buffer is empty;
  // -1 when none is waiting. Sets `ended` at end of file or a read error
  // (the other side is gone).
  int Next(int fd, bool& ended);
  // Reads what is waiting when the buffer is empty (and `ended` is not
  // set), so that an end of file shows at once. Sets `ended` as Next does.
  void Fill(int fd, bool& ended);
  void Clear() { begin_ = end_ = 0; }
  bool empty() const { return begin_ == end_; }
  // Bytes read ahead and not yet taken.
  size_t size() const { return end_ - begin_; }
  // Drops what is buffered and what `fd` holds now, reading at most 256
  // times (128 KiB), so that a flood cannot hold the caller.
  void DropWaiting(int fd, bool& ended);

 private:
  ReadSource source_;
  std::array<uint8_t, 512> bytes_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

class DescriptorPort : public Port {
 public:
  // Waits for what was sent to `out_fd` to be taken (serial/output_drain.h).
  void Drain(std::chrono::milliseconds limit) override;
  // The descriptor received from.
  int WaitFd() const override { return in_fd_; }
  // What `out_fd` has not passed on (serial/output_drain.h).
  size_t Untaken() override;
  // What the buffer and the kernel hold of `in_fd`.
  size_t Waiting() override;

  void set_send_stall_limit(std::chrono::milliseconds limit) {
    stall_limit_ = limit;
  }

 protected:
  DescriptorPort(int in_fd, int out_fd, ReadSource source)
      : in_fd_(in_fd), out_fd_(out_fd), input_(source) {}

  // Whether the other side is gone: a read found the end, a send failed or
  // the port saw a hang-up; or a hang-up or stop signal has arrived.
  bool Gone() const;

  // Sends all of `bytes` to `out_fd` while `keep_going` says so (looked at
  // between waits), for at most the stall limit without progress. When not
  // all could go, the other side is gone from then on. Nothing is sent once
  // it is gone. Returns how many bytes were sent.
  size_t SendWhole(std::string_view bytes,
                   const std::function<bool()>& keep_going,
                   WriteTarget target = WriteTarget::kAny);

  const int in_fd_;
  const int out_fd_;
  ReadBuffer input_;
  bool ended_ = false;  // the other side is gone

 private:
  std::chrono::milliseconds stall_limit_ = kSendStallLimit;
};

// Raw mode for the line: no echo, no line editing, no signals, no
// translation of CR, LF or other bytes either way, reads return whatever is
// waiting. Character size, parity and speed are kept as found. XON/XOFF on
// in both directions.
void MakeLineRaw(termios& t);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_DESCRIPTOR_PORT_H_
