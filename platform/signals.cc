#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace qorvetta {
namespace {

constexpr size_t kFlagsPerSignal = 2;

// The flags each signal raises, read by the handler: a signal's entries are
// published before its handler is installed.
std::array<std::array<std::atomic<SignalFlag*>, kFlagsPerSignal>, NSIG> routes;

void RaiseRouted(int sig) {
  const int saved_errno = errno;
  if (sig > 0 && sig < NSIG) {
    for (std::atomic<SignalFlag*>& slot : routes[static_cast<size_t>(sig)]) {
      if (SignalFlag* flag = slot.load()) flag->Raise();
    }
  }
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void SignalFlag::Open() {
  if (pipe_[0] < 0 && pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
  }
}

void SignalFlag::Raise() {
  // Only the rise writes, so the pipe never fills however many arrive.
  if (!raised_.exchange(true) && pipe_[1] >= 0) {
    const char byte = 1;
    (void)!write(pipe_[1], &byte, 1);
  }
}

bool SignalFlag::Lower() {
  // Emptied first: a signal after this either finds the flag still raised
  // (and is taken by the exchange) or raises it anew, pipe and all.
  char bytes[64];
  while (pipe_[0] >= 0 && read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  return raised_.exchange(false);
}

void RouteSignal(int sig, std::initializer_list<SignalFlag*> flags) {
  if (sig <= 0 || sig >= NSIG || flags.size() > kFlagsPerSignal) return;
  auto& slots = routes[static_cast<size_t>(sig)];
  size_t i = 0;
  for (SignalFlag* flag : flags) {
    flag->Open();
    slots[i++].store(flag);
  }
  for (; i < slots.size(); ++i) slots[i].store(nullptr);
  // Restarted calls keep the rest of the program free of stray EINTRs.
  Install(sig, RaiseRouted, SA_RESTART);
}

void IgnoreSignal(int sig) { Install(sig, SIG_IGN, 0); }

void IgnoreFileSizeLimitSignal() { IgnoreSignal(SIGXFSZ); }

}  // namespace qorvetta
