/*
 * Turns an errno value and a path into a Fault, and composes the text for what() ahead of time.
 * Detail feeds Cause and Cause feeds Describe; the constructors and both setters end in Describe,
 * so what_ keeps up with the fields it is made from.
 */
#include "platform/fault.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

namespace qorvetta {

Fault::Fault(int error_number, std::string subject, std::string reason,
             std::optional<int> location)
    : error_number_(error_number),
      location_(location),
      subject_(std::move(subject)),
      reason_(std::move(reason)) {
  Describe();
}

Fault::Fault(int error_number, std::string subject, std::optional<int> location)
    : Fault(error_number, std::move(subject), std::string(), location) {}

void Fault::set_subject(std::string subject) {
  subject_ = std::move(subject);
  Describe();
}

void Fault::SetDoing(std::string doing) {
  // The first call wins. As a fault unwinds, the innermost WhileDoing is reached first, so its
  // words stay.
  if (!doing_.empty()) return;
  doing_ = std::move(doing);
  Describe();
}

std::string Fault::Detail() const {
  if (reason_.empty()) return subject_;
  if (subject_.empty()) return reason_;
  return subject_ + ": " + reason_;
}

std::string Fault::Cause() const {
  const std::string detail = Detail();
  if (doing_.empty()) return detail;
  if (detail.empty()) return doing_;
  // "reading the drop file /x: reason"; with no file, "doing: reason".
  return doing_ + (subject_.empty() ? ": " : " ") + detail;
}

void Fault::Describe() {
  // For example, "error 53: reading the log /x: No such file or directory".
  what_ = "error " + std::to_string(error_number_) + ": " + Cause();
}

std::string SystemReason(int err) { return std::strerror(err); }

int ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOTDIR:
      return kPathNotFound;
    case EEXIST:
      return kFileAlreadyExists;
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return kBadFileNumber;
    case ENXIO:
    case ENODEV:
    case EBUSY:
      return kDeviceUnavailable;
    default:
      return kPathFileAccessError;
  }
}

std::string PathAsOpened(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string dir = cwd;
  // At the root getcwd gives "/", which needs no second slash. From /srv, both "a" and "./a"
  // become "/srv/a".
  if (dir.back() != '/') dir += '/';
  return dir + (path.starts_with("./") ? path.substr(2) : path);
}

void ThrowErrno(int err, const std::string& path) {
  // `err` is a copy, so a change of errno by getcwd in PathAsOpened cannot alter the number or the
  // reason.
  throw Fault(ErrorNumberFromErrno(err), PathAsOpened(path), SystemReason(err));
}

}  // namespace qorvetta
