#include "serial/hangup_signals.h"

#include <signal.h>

namespace qorvetta {
namespace {

volatile sig_atomic_t hangup_seen = 0;

void OnHangup(int) { hangup_seen = 1; }

}  // namespace

void InstallHangupSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnHangup;
  sigemptyset(&sa.sa_mask);
  // Restarted calls keep the rest of the program free of stray EINTRs; the
  // line's own waits use poll(), which returns at the signal either way.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGPIPE, &sa, nullptr);
}

bool HangupSeen() { return hangup_seen != 0; }

void ClearHangupSeen() { hangup_seen = 0; }

}  // namespace qorvetta
