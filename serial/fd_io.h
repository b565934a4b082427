// What the two descriptor back-ends of the line share: a small receive
// buffer that never blocks and the raw terminal mode. Whole-string writes
// that wait for the line are platform/descriptor_io's WriteWhole.
#ifndef QORVETTA_SERIAL_FD_IO_H_
#define QORVETTA_SERIAL_FD_IO_H_

#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qorvetta {

// How long a send may go without progress (the line paused by XOFF or CTS,
// or nobody reading) before it gives up on the rest of the string.
inline constexpr std::chrono::milliseconds kSendStallLimit{60000};

// Bytes read ahead from a non-blocking descriptor.
class ReadBuffer {
 public:
  // The next byte, reading what the kernel holds when the buffer is empty;
  // -1 when none is waiting. Sets `ended` at end of file or a read error
  // (the other side is gone).
  int Next(int fd, bool& ended);
  // Reads what is waiting when the buffer is empty, so that an end of file
  // shows at once. Sets `ended` as Next does.
  void Fill(int fd, bool& ended);
  void Clear() { begin_ = end_ = 0; }
  // Bytes read ahead and not yet taken.
  size_t size() const { return end_ - begin_; }

 private:
  std::array<uint8_t, 512> bytes_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

// How many received bytes the kernel holds for `fd`, unread (FIONREAD); 0
// when it cannot tell.
size_t ReceivedWaiting(int fd);

// True when poll() reports `fd` hung up, in error or not open.
bool PolledHangUp(int fd);

// True for the major device number of a Unix 98 pseudo-terminal slave
// (/dev/pts/N: majors 136 to 143).
constexpr bool IsPseudoTerminalSlaveMajor(unsigned major_number) {
  return major_number >= 136 && major_number <= 143;
}

// Sets O_NONBLOCK on `fd`; returns the flags it had, or -1.
int SetNonBlocking(int fd);

// Raw mode for the line: no echo, no line editing, no signals, no
// translation of CR, LF or other bytes either way, reads return whatever is
// waiting. Character size, parity and speed are kept as found. XON/XOFF on
// in both directions.
void MakeLineRaw(termios& t);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_FD_IO_H_
