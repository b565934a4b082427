#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fault.h"

namespace qorvetta {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string LinkText(const std::string& link) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t n = readlink(link.c_str(), text.data(), text.size());
    if (n < 0) ThrowErrno(errno, link);
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Opens `path` with `flags` without waiting in open() and keeps it only when
// it is a regular file.
int OpenWithoutWaiting(const std::string& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
              static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      throw Fault(kPathFileAccessError, path + " is a symbolic link");
    }
    // A FIFO opened for writing with nobody reading it.
    if (errno == ENXIO) {
      throw Fault(kPathFileAccessError, path + " is not a regular file");
    }
    ThrowErrno(errno, path);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    ThrowErrno(err, path);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw Fault(kPathFileAccessError, path + " is not a regular file");
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  return OpenWithoutWaiting(path, flags | O_NOFOLLOW, mode);
}

int OpenRegularFileThroughLinks(const std::string& path) {
  return OpenWithoutWaiting(path, O_RDONLY, 0);
}

void GiveToDirectoryOwner(const std::string& path) {
  std::string directory = DirectoryPart(path);
  if (directory.empty()) directory = ".";
  struct stat dir {};
  struct stat file {};
  if (stat(directory.c_str(), &dir) != 0 || lstat(path.c_str(), &file) != 0 ||
      !S_ISREG(file.st_mode) || file.st_uid != geteuid() ||
      dir.st_uid == geteuid()) {
    return;
  }
  [[maybe_unused]] const int ignored =
      lchown(path.c_str(), dir.st_uid, dir.st_gid);
}

FileIdentity IdentityOf(int fd, const std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string FollowTrustedLinks(const std::string& path) {
  std::string at = path;
  std::vector<uid_t> link_owners;
  struct stat st {};
  for (;;) {
    if (lstat(at.c_str(), &st) != 0) {
      if (link_owners.empty()) return at;  // nothing there: the open says so
      ThrowErrno(errno, path);
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (static_cast<int>(link_owners.size()) == kMostLinks) {
      ThrowErrno(ELOOP, path);
    }
    link_owners.push_back(st.st_uid);
    const std::string text = LinkText(at);
    at = !text.empty() && text[0] == '/' ? text : DirectoryPart(at) + text;
  }
  for (uid_t owner : link_owners) {
    if (owner != 0 && owner != st.st_uid) {
      throw Fault(kPermissionDenied,
                  path + " is a link that neither root nor the owner of " + at +
                      " made");
    }
  }
  return at;
}

}  // namespace qorvetta
