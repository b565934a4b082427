#include "serial/stdio_port.h"

#include <fcntl.h>
#include <termios.h>

#include "platform/terminal_restore.h"

namespace qorvetta {

bool StdioPort::Usable(int in_fd, int out_fd) {
  int in = fcntl(in_fd, F_GETFL);
  int out = fcntl(out_fd, F_GETFL);
  if (in < 0 || out < 0) return false;
  return (in & O_ACCMODE) != O_WRONLY && (out & O_ACCMODE) != O_RDONLY;
}

StdioPort::StdioPort(int in_fd, int out_fd)
    : DescriptorPort(in_fd, out_fd, ReadSource::kAny) {
  // Flags are read before either is changed: the two are often one open
  // file (a terminal, a socket), shared with the BBS that waits for us.
  in_flags_ = fcntl(in_fd_, F_GETFL);
  out_flags_ = fcntl(out_fd_, F_GETFL);
  raw_ = tcgetattr(in_fd_, &found_) == 0;
  restore_slot_ = RegisterTerminalRestore(&StdioPort::RestoreFromSignal, this);
  SetNonBlocking(in_fd_);
  SetNonBlocking(out_fd_);
  if (raw_) {
    termios t = found_;
    MakeLineRaw(t);
    tcsetattr(in_fd_, TCSANOW, &t);
  }
}

StdioPort::~StdioPort() {
  UnregisterTerminalRestore(restore_slot_);
  Restore();
}

void StdioPort::Restore() {
  if (raw_) tcsetattr(in_fd_, TCSANOW, &found_);
  if (out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  if (in_flags_ >= 0) fcntl(in_fd_, F_SETFL, in_flags_);
}

void StdioPort::RestoreFromSignal(void* self) {
  static_cast<StdioPort*>(self)->Restore();
}

int StdioPort::ReceiveByte() { return input_.Next(in_fd_, ended_); }

void StdioPort::PurgeInput() {
  if (raw_) tcflush(in_fd_, TCIFLUSH);
  // A pipe or socket has no flush: what is waiting is read and dropped.
  input_.DropWaiting(in_fd_, ended_);
}

bool StdioPort::CarrierDetect() {
  if (Gone()) return false;
  if (PolledHangUp(out_fd_)) {
    ended_ = true;
    return false;
  }
  // The end of the input shows on reading, after any keys still waiting
  // before it (a closed pipe, a hung-up terminal, /dev/null).
  input_.Fill(in_fd_, ended_);
  return !ended_;
}

size_t StdioPort::Send(std::string_view bytes) {
  return SendWhole(bytes, [this] { return CarrierDetect(); });
}

}  // namespace qorvetta
