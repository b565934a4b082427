#include "platform/terminal_restore.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace qorvetta {
namespace {

// A fixed table, so that a signal handler can walk it without locks or
// allocation. The argument is stored before the function is published.
struct Slot {
  std::atomic<TerminalRestoreFn> fn{nullptr};
  std::atomic<void*> arg{nullptr};
  std::atomic<bool> taken{false};
};

std::array<Slot, 8> slots;

void RestoreAndReraise(int sig) {
  RestoreTerminalsNow();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // The signal is blocked while its handler runs; it is delivered, now with
  // the default disposition, as soon as the handler returns.
  raise(sig);
}

void RestoreAtExit() { RestoreTerminalsNow(); }

}  // namespace

int RegisterTerminalRestore(TerminalRestoreFn restore, void* arg) {
  for (size_t i = 0; i < slots.size(); ++i) {
    bool expected = false;
    if (slots[i].taken.compare_exchange_strong(expected, true)) {
      slots[i].arg.store(arg);
      slots[i].fn.store(restore);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void UnregisterTerminalRestore(int slot) {
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return;
  slots[slot].fn.store(nullptr);
  slots[slot].arg.store(nullptr);
  slots[slot].taken.store(false);
}

void RestoreTerminalsNow() {
  for (Slot& slot : slots) {
    TerminalRestoreFn fn = slot.fn.load();
    if (fn != nullptr) fn(slot.arg.load());
  }
}

void InstallTerminalRestoreHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
        continue;
      }
      struct sigaction sa {};
      sa.sa_handler = RestoreAndReraise;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
    std::atexit(RestoreAtExit);
  });
}

}  // namespace qorvetta
