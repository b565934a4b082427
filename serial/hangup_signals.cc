#include "serial/hangup_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qorvetta {
namespace {

volatile sig_atomic_t hangup_seen = 0;
volatile sig_atomic_t stop_seen = 0;
// The stop pipe: written once by the handler, never read.
int stop_pipe[2] = {-1, -1};

void OnHangup(int) { hangup_seen = 1; }

void OnStop(int) {
  const int saved_errno = errno;
  if (stop_seen == 0 && stop_pipe[1] >= 0) {
    const char byte = 1;
    (void)!write(stop_pipe[1], &byte, 1);
  }
  stop_seen = 1;
  hangup_seen = 1;
  errno = saved_errno;
}

}  // namespace

void InstallHangupSignals() {
  if (stop_pipe[0] < 0 && pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stop_pipe[0] = stop_pipe[1] = -1;
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // Restarted calls keep the rest of the program free of stray EINTRs; the
  // line's own waits use poll(), which returns at the signal either way.
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnHangup;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGPIPE, &sa, nullptr);
  sa.sa_handler = OnStop;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
}

bool HangupSeen() { return hangup_seen != 0; }

bool StopSignalSeen() { return stop_seen != 0; }

int StopSignalFd() { return stop_pipe[0]; }

void ClearHangupSeen() {
  hangup_seen = 0;
  stop_seen = 0;
  char byte;
  while (stop_pipe[0] >= 0 && read(stop_pipe[0], &byte, 1) == 1) {
  }
}

}  // namespace qorvetta
