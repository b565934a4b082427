// Test helpers that run a piece of a test in a forked child, for faults that
// only a separate process can meet (a file-size limit, no root privileges).
#ifndef QORVETTA_PLATFORM_TEST_CHILD_H_
#define QORVETTA_PLATFORM_TEST_CHILD_H_

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace qorvetta {

// Runs `body` in a forked child and returns its exit code (or -signal).
inline int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The same, with the child's root privileges given up first (to user and
// group 65534) so that permission bits count; 99 when that fails.
inline int InUnprivilegedChild(const std::function<int()>& body) {
  return InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      return 99;
    }
    return body();
  });
}

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_TEST_CHILD_H_
