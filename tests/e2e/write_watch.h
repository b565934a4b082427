// Counts how often a file of a directory is written whole while a door runs:
// a file renamed over it (a text drop file is written to a temporary file
// and moved into place) or a close after writing it in place (binary
// records, devices). Set up before the door starts; Count() reads the
// events so far.
#ifndef QORVETTA_TESTS_E2E_WRITE_WATCH_H_
#define QORVETTA_TESTS_E2E_WRITE_WATCH_H_

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

namespace qorvetta {

class WriteWatch {
 public:
  WriteWatch(const std::string& directory, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    if (fd_ >= 0) {
      inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
  }
  ~WriteWatch() {
    if (fd_ >= 0) close(fd_);
  }
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;

  bool ok() const { return fd_ >= 0; }

  // Writes of the file seen so far.
  int Count() {
    alignas(inotify_event) char buf[16384];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buf + at, sizeof event);
        const char* name = buf + at + sizeof(inotify_event);
        if (event.len > 0 && name_ == name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  std::string name_;
  int count_ = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_E2E_WRITE_WATCH_H_
