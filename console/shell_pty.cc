/*
 * Opens and sizes a pseudo-terminal pair and passes typed bytes to its master, from which the
 * owner reads the shell's output.
 */
#include "console/shell_pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "platform/descriptor_io.h"

namespace qorvetta {

namespace {

// How long a shell that reads nothing may hold what the sysop typed.
constexpr std::chrono::milliseconds kShellInputWait{1000};

}  // namespace

bool ShellPty::Open(uint16_t rows, uint16_t columns) {
  Close();
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return false;
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    Close();
    return false;
  }
  // With a slave held here, the master does not report a hang-up before the shell has opened its
  // own.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    Close();
    return false;
  }
  SetNonBlocking(master_);
  Resize(rows, columns);
  return true;
}

void ShellPty::Resize(uint16_t rows, uint16_t columns) {
  if (master_ < 0) return;
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  ioctl(master_, TIOCSWINSZ, &size);
}

void ShellPty::Write(std::string_view bytes) {
  if (master_ >= 0) WriteWhole(master_, bytes, kShellInputWait);
}

void ShellPty::HangUp() {
  if (master_ >= 0) close(master_);
  // The -1 turns later Resize(), Write() and HangUp() calls into no-ops, while slave() stays open
  // until Close().
  master_ = -1;
}

void ShellPty::Close() {
  HangUp();
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

}  // namespace qorvetta
