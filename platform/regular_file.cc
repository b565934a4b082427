#include "platform/regular_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/no_link_walk.h"

namespace qorvetta {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit

// The directory above `dir`, which holds no link, so that its parent is
// found by its name alone.
std::string ParentOf(const std::string& dir) {
  if (dir == "/") return dir;
  const size_t slash = dir.rfind('/');
  const std::string last =
      slash == std::string::npos ? dir : dir.substr(slash + 1);
  if (dir.empty() || last == "..") return JoinedPath(dir, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : dir.substr(0, slash);
}

std::string LinkText(const std::string& link) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t n = readlink(link.c_str(), text.data(), text.size());
    if (n < 0) ThrowErrno(errno, link);
    // readlink cuts a long text without an error, so a full buffer may be incomplete: 256 bytes
    // returned into 256 means another try with 512.
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Which symbolic links an open may meet: any on the way to the file (the
// last component as `flags` say), or none at all.
enum class OnTheWay { kLinks, kNoLink };

// open(), retried after a signal; with kNoLink, openat2 with
// RESOLVE_NO_SYMLINKS, so that no component of `path` may be a link. A
// kernel without openat2 (before 5.6), or an emulator or a sandbox that
// refuses it, gets the same rule by a walk of the path.
int OpenAs(const std::string& path, int flags, unsigned mode, OnTheWay way) {
  int fd;
  if (way == OnTheWay::kNoLink) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    // openat2 takes a mode only for a file it may create.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    do {
      fd = static_cast<int>(
          syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
    return OpenWalkingWithoutLinks(path, flags, mode);
  }
  do {
    fd = open(path.c_str(), flags, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` with `flags` without waiting in open() and keeps it only when
// it is a regular file.
int OpenWithoutWaiting(const std::string& path, int flags, unsigned mode,
                       OnTheWay way = OnTheWay::kLinks) {
  const int fd =
      OpenAs(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode, way);
  if (fd < 0) {
    if (errno == ELOOP && way == OnTheWay::kNoLink) {
      throw Fault(kPathFileAccessError, PathAsOpened(path),
                  kLinkOnTheWayReason);
    }
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      throw Fault(kPathFileAccessError, PathAsOpened(path),
                  kSymbolicLinkReason);
    }
    // A FIFO opened for writing with nobody reading it.
    if (errno == ENXIO) {
      throw Fault(kPathFileAccessError, PathAsOpened(path),
                  NotRegularReason(S_IFIFO));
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
    throw Fault(kPathFileAccessError, PathAsOpened(path),
                NotRegularReason(st.st_mode));
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// The Fault that ThrowErrno throws for `err`, as a value.
Fault ErrnoFault(int err, const std::string& path) {
  return Fault(ErrorNumberFromErrno(err), path, SystemReason(err));
}

// 0 when this process may make a new file in `dir` and write a line to it,
// else the errno of the refusal (ENOSPC for a full disk, EFBIG past the
// file size limit).
int NewFileRefusal(const std::string& dir) {
  const int fd = open(dir.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    // A file system without unnamed files: the directory's own rule for a
    // new name, the disk left unasked.
    if (err == EOPNOTSUPP || err == EISDIR) {
      return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0
                 ? 0
                 : errno;
    }
    return err;
  }
  // As long as a line of the door's logs.
  const std::string line(80, '-');
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const int err = n < 0 ? errno : n == 0 ? ENOSPC : 0;
  close(fd);
  return err;
}

}  // namespace

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinedPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir.back() == '/' ? dir + std::string(name)
                           : dir + "/" + std::string(name);
}

std::vector<std::string> PathComponents(std::string_view path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

const char* const kSymbolicLinkReason =
    "a symbolic link, where the door takes only the file itself";
const char* const kLinkOnTheWayReason =
    "a symbolic link on its way, put there since the door checked the path";

std::string NotRegularReason(unsigned mode) {
  const char* kind = S_ISDIR(mode)    ? "a directory"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISLNK(mode)  ? "a symbolic link"
                                      : "not a file";
  return std::string(kind) + ", not a regular file";
}

Fault NotTheFileRead(const std::string& path) {
  return Fault(kPermissionDenied, PathAsOpened(path),
               "not the file the door read at start-up: it has been replaced "
               "since");
}

std::optional<std::string> RegularFileProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return SystemReason(errno);
  if (!S_ISREG(st.st_mode)) return NotRegularReason(st.st_mode);
  return std::nullopt;
}

std::optional<Fault> ProbeOpenRegularFile(const std::string& path, int flags) {
  struct stat st {};
  const bool there = lstat(path.c_str(), &st) == 0;
  if (!there && (errno != ENOENT || (flags & O_CREAT) == 0)) {
    return ErrnoFault(errno, path);
  }
  if (there && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    // Opening a device may wake it (a modem raises its lines): the door
    // would refuse it once open, as it refuses any file that is not regular.
    return Fault(kPathFileAccessError, path, NotRegularReason(st.st_mode));
  }
  if (there) {
    try {
      close(OpenRegularFile(path, flags & ~(O_CREAT | O_TRUNC)));
    } catch (const Fault& fault) {
      return fault;
    }
  }
  if ((flags & O_ACCMODE) != O_RDONLY) {
    const int err = NewFileRefusal(DirectoryOf(path));
    if (err == ENOSPC || err == EDQUOT || err == EFBIG ||
        (err != 0 && !there)) {
      return ErrnoFault(err, path);
    }
  }
  return std::nullopt;
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  return OpenWithoutWaiting(path, flags | O_NOFOLLOW, mode);
}

int OpenRegularFileThroughLinks(const std::string& path) {
  return OpenWithoutWaiting(path, O_RDONLY, 0);
}

int OpenRegularFileWithoutLinks(const std::string& path, int flags,
                                unsigned mode) {
  return OpenWithoutWaiting(path, flags | O_NOFOLLOW, mode, OnTheWay::kNoLink);
}

int OpenRegularFileThroughTrustedLinks(const std::string& path, int flags) {
  return OpenRegularFileWithoutLinks(FollowTrustedLinks(path), flags);
}

int OpenDirectoryWithoutLinks(const std::string& path) {
  return OpenAs(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, OnTheWay::kNoLink);
}

void GiveToDirectoryOwner(const std::string& path) {
  const int dir_fd =
      open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  // The file itself, reached without a link and not opened (O_PATH), is
  // what is checked and given away: a name swapped between the two would
  // otherwise give away whatever took its place. A file this process has
  // just made has one name; one with more is a hard link to another file.
  const int fd =
      openat(dir_fd, BaseOf(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat dir {};
  struct stat file {};
  if (fd >= 0 && fstat(dir_fd, &dir) == 0 && fstat(fd, &file) == 0 &&
      S_ISREG(file.st_mode) && file.st_nlink == 1 && file.st_uid == geteuid() &&
      dir.st_uid != geteuid()) {
    [[maybe_unused]] const int ignored =
        fchownat(fd, "", dir.st_uid, dir.st_gid, AT_EMPTY_PATH);
  }
  if (fd >= 0) close(fd);
  close(dir_fd);
}

FileIdentity IdentityOf(int fd, const std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return IdentityOf(st);
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string FollowTrustedLinks(const std::string& path) {
  // The components still to walk, the next one last; a link's text takes
  // its place.
  std::vector<std::string> ahead;
  auto push = [&ahead](std::string_view text) {
    const std::vector<std::string> parts = PathComponents(text);
    ahead.insert(ahead.end(), parts.rbegin(), parts.rend());
  };
  // The directory reached so far, with no link in it ("" is the current
  // directory).
  std::string at = !path.empty() && path[0] == '/' ? "/" : "";
  push(path);
  int links = 0;
  std::vector<uid_t> end_link_owners;  // of the links that named the file
  struct stat st {};
  while (!ahead.empty()) {
    const std::string name = std::move(ahead.back());
    ahead.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      at = ParentOf(at);
      continue;
    }
    const std::string next = JoinedPath(at, name);
    if (lstat(next.c_str(), &st) != 0) {
      if (links == 0) return path;  // nothing there: the open says so
      ThrowErrno(errno, path);
    }
    if (!S_ISLNK(st.st_mode)) {
      at = next;
      continue;
    }
    if (++links > kMostLinks) ThrowErrno(ELOOP, path);
    // The kernel's protected_symlinks rule, whether or not the system has it
    // on: in a sticky directory that anyone may write, a link is followed
    // only when the follower or the directory's owner made it.
    struct stat dir {};
    if (stat(at.empty() ? "." : at.c_str(), &dir) != 0) ThrowErrno(errno, path);
    if ((dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
        st.st_uid != geteuid() && st.st_uid != dir.st_uid) {
      throw Fault(kPermissionDenied, PathAsOpened(path),
                  (ahead.empty() && links == 1
                       ? std::string("a link")
                       : "reached through " + PathAsOpened(next) + ", a link") +
                      " another user made in a directory anyone may write "
                      "(there the door follows only its own user's and the "
                      "directory owner's links)");
    }
    if (ahead.empty()) end_link_owners.push_back(st.st_uid);
    const std::string text = LinkText(next);
    if (!text.empty() && text[0] == '/') at = "/";
    push(text);
  }
  if (links == 0) return path;
  // The file itself: each link that named it must be root's or the file
  // owner's, so that a link a BBS or root made works and one that another
  // user slipped in is refused.
  if (stat(at.c_str(), &st) != 0) ThrowErrno(errno, path);
  for (uid_t owner : end_link_owners) {
    if (owner != 0 && owner != st.st_uid) {
      throw Fault(
          kPermissionDenied, path,
          "a link to " + at + " that neither root nor that file's owner made");
    }
  }
  return at;
}

}  // namespace qorvetta
