/*
 * Forks a child that write-locks the file and then sleeps; one byte over a pipe tells the parent
 * whether the lock was taken.
 */
#include "tests/fakes/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorvetta {

LockHolder::LockHolder(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    // Zeroed start and length make the lock run from offset 0 to the end of the file, however far
    // it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char ok = fd >= 0 && fcntl(fd, F_SETLKW, &lock) == 0 ? '1' : '0';
    if (write(ready[1], &ok, 1) != 1 || ok != '1') _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = '0';
  if (pid_ < 0 || read(ready[0], &ok, 1) != 1 || ok != '1') Release();
  close(ready[0]);
}

void LockHolder::Release() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace qorvetta
