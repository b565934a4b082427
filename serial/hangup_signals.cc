#include "serial/hangup_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace qorvetta {
namespace {

volatile sig_atomic_t hangup_seen = 0;
volatile sig_atomic_t stop_seen = 0;
// The stop pipe and the hang-up pipe: each written once by the handlers,
// never read.
int stop_pipe[2] = {-1, -1};
int hangup_pipe[2] = {-1, -1};

void WriteOnce(volatile sig_atomic_t& seen, const int (&pipe)[2]) {
  if (seen == 0 && pipe[1] >= 0) {
    const char byte = 1;
    (void)!write(pipe[1], &byte, 1);
  }
  seen = 1;
}

void OnHangup(int) {
  const int saved_errno = errno;
  WriteOnce(hangup_seen, hangup_pipe);
  errno = saved_errno;
}

void OnStop(int) {
  const int saved_errno = errno;
  WriteOnce(stop_seen, stop_pipe);
  WriteOnce(hangup_seen, hangup_pipe);
  errno = saved_errno;
}

void OpenPipe(int (&fds)[2]) {
  if (fds[0] < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds[0] = fds[1] = -1;
  }
}

}  // namespace

void InstallHangupSignals() {
  OpenPipe(stop_pipe);
  OpenPipe(hangup_pipe);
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

int HangupSignalFd() { return hangup_pipe[0]; }

void ClearHangupSeen() {
  hangup_seen = 0;
  stop_seen = 0;
  char byte;
  for (int fd : {stop_pipe[0], hangup_pipe[0]}) {
    while (fd >= 0 && read(fd, &byte, 1) == 1) {
    }
  }
}

}  // namespace qorvetta
