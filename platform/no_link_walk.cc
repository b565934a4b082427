#include "platform/no_link_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/regular_file.h"

namespace qorvetta {

namespace {

// Closes `fd` unless it is the current directory, keeping errno.
void CloseDirectory(int fd) {
  if (fd == AT_FDCWD) return;
  const int err = errno;
  close(fd);
  errno = err;
}

}  // namespace

int OpenWalkingWithoutLinks(const std::string& path, int flags, unsigned mode) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  // The names on the way, without the "." ones that change nothing.
  std::vector<std::string> names = PathComponents(path);
  std::erase(names, ".");
  const bool absolute = path.front() == '/';
  // "/", "." and the like: nothing on the way that could be a link.
  if (names.empty()) {
    int fd;
    do {
      fd = open(absolute ? "/" : ".", flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
  }
  int dir = AT_FDCWD;
  if (absolute) {
    dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
  }
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    // O_PATH opens a link itself instead of failing on it, so that fstat
    // tells a link from a directory; searching needs no right to read.
    int next;
    do {
      next = openat(dir, names[i].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (next < 0 && errno == EINTR);
    if (next < 0) {
      CloseDirectory(dir);
      return -1;
    }
    CloseDirectory(dir);
    dir = next;
    struct stat st {};
    if (fstat(dir, &st) != 0) {
      CloseDirectory(dir);
      return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(dir);
      errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
      return -1;
    }
  }
  // A trailing slash asks for a directory, as in the kernel's own walk.
  const int last_flags =
      flags | O_NOFOLLOW | (path.back() == '/' ? O_DIRECTORY : 0);
  int fd;
  do {
    fd = openat(dir, names.back().c_str(), last_flags,
                static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  // O_DIRECTORY meets a link as "not a directory"; it is a link first.
  struct stat st {};
  if (fd < 0 && errno == ENOTDIR &&
      fstatat(dir, names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    errno = ELOOP;
  }
  CloseDirectory(dir);
  return fd;
}

}  // namespace qorvetta
