/*
 * Repeats a relay pass on a thread of its own until the pass returns false or Stop() sets a flag
 * and writes to a pipe.
 */
#include "console/relay_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace qorvetta {

RelayThread::~RelayThread() {
  Stop();
  Close();
}

bool RelayThread::Open() {
  Close();
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  wake_[0] = wake_[1] = -1;
  return false;
}

void RelayThread::Start(std::function<bool()> pass) {
  stop_.store(false);
  thread_ = std::thread([this, pass = std::move(pass)] {
    while (!stop_.load() && pass()) {
    }
  });
}

void RelayThread::Stop() {
  if (!thread_.joinable()) return;
  // Set before the write, so a pass woken by the byte already finds stopping() true.
  stop_.store(true);
  const char wake = 1;
  (void)!write(wake_[1], &wake, 1);
  thread_.join();
}

void RelayThread::Close() {
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace qorvetta
