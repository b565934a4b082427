#include "platform/file_probe.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/fault.h"
#include "platform/regular_file.h"

namespace qorvetta {

namespace {

FileKind KindOf(int status, const struct stat& st) {
  // Any failure of the call counts as missing, not only ENOENT; st is not looked at then.
  if (status != 0) return FileKind::kMissing;
  if (S_ISLNK(st.st_mode)) return FileKind::kLink;
  if (S_ISREG(st.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

}  // namespace

FileKind NameKind(const std::string& path) {
  struct stat st {};
  return KindOf(lstat(path.c_str(), &st), st);
}

FileKind PathKind(const std::string& path) {
  struct stat st {};
  return KindOf(stat(path.c_str(), &st), st);
}

bool OtherUsersMayWrite(const std::string& directory) {
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) return false;
  // A root-owned directory with mode 0755 gives false, 0775 gives true, and one owned by uid 1000
  // gives true whatever its mode.
  return st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool RunningAsRoot() { return geteuid() == 0; }

std::string RealUserName() {
  const uid_t uid = getuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr && *found->pw_name) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

std::optional<long> LockHolder(const std::string& path) {
  int fd = -1;
  try {
    fd = OpenRegularFile(path, O_RDONLY);
  } catch (const Fault&) {
    return std::nullopt;
  }
  // Describes a write lock from the start to the end of the file, however long. F_GETLK overwrites
  // it with a conflicting lock, or sets F_UNLCK when there is none.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  const bool asked = fcntl(fd, F_GETLK, &lock) == 0;
  close(fd);
  if (!asked || lock.l_type == F_UNLCK) return std::nullopt;
  return static_cast<long>(lock.l_pid);
}

std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("?");
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string real(resolved);
  free(resolved);
  return real;
}

}  // namespace qorvetta
