#include "serial/output_drain.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/clock.h"
#include "platform/descriptor_io.h"
#include "serial/hangup_signals.h"
#include "serial/line_probe.h"

namespace qorvetta {

namespace {

constexpr std::chrono::milliseconds kSlice{10};

enum class Queue { kNone, kTerminal, kPseudoTerminal, kSocket, kPipe };

Queue QueueOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Queue::kNone;
  if (S_ISSOCK(st.st_mode)) return Queue::kSocket;
  if (S_ISFIFO(st.st_mode)) return Queue::kPipe;
  if (S_ISCHR(st.st_mode) && isatty(fd)) {
    return IsPseudoTerminalSlaveMajor(major(st.st_rdev))
               ? Queue::kPseudoTerminal
               : Queue::kTerminal;
  }
  return Queue::kNone;
}

// The bytes written to `fd` not yet taken, or nothing when it cannot tell.
std::optional<int> Untaken(int fd, Queue queue) {
  unsigned long request = 0;
  switch (queue) {
    case Queue::kTerminal:
      request = TIOCOUTQ;
      break;
    case Queue::kSocket:
      request = SIOCOUTQ;
      break;
    case Queue::kPipe:
      request = FIONREAD;  // on either end: what the pipe holds
      break;
    default:
      return std::nullopt;
  }
  int count = 0;
  if (ioctl(fd, request, &count) != 0) return std::nullopt;
  // A serial port's queue is empty while its transmitter still shifts out
  // the last bytes; its line status tells (other terminals have none).
  unsigned int status = 0;
  if (count == 0 && queue == Queue::kTerminal &&
      ioctl(fd, TIOCSERGETLSR, &status) == 0 && (status & TIOCSER_TEMT) == 0) {
    count = 1;
  }
  return count;
}

bool Ended(int fd) {
  return HangupSeen() || StopSignalSeen() || PolledHangUp(fd);
}

}  // namespace

size_t UntakenOutput(int fd) {
  const std::optional<int> left = Untaken(fd, QueueOf(fd));
  return left && *left > 0 ? static_cast<size_t>(*left) : 0;
}

void DrainOutput(int fd, std::chrono::milliseconds limit) {
  const Queue queue = QueueOf(fd);
  if (queue == Queue::kNone) return;
  if (queue == Queue::kPseudoTerminal)
    limit = std::min(limit, kPseudoTerminalGrace);
  const SteadyClock::time_point end = SteadyClock::now() + limit;
  for (;;) {
    if (queue != Queue::kPseudoTerminal) {
      const std::optional<int> left = Untaken(fd, queue);
      if (!left || *left <= 0) return;
    }
    if (Ended(fd)) return;
    const auto now = SteadyClock::now();
    if (now >= end) return;
    const auto slice = std::min<SteadyClock::duration>(end - now, kSlice);
    // Only the stop signal's descriptor wakes the wait early.
    pollfd p{StopSignalFd(), POLLIN, 0};
    poll(&p, StopSignalFd() >= 0 ? 1 : 0,
         static_cast<int>(
             std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
  }
}

}  // namespace qorvetta
