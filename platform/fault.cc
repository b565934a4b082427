/*
 * Turns errno values into the door's error numbers and throws them as a Fault whose message is
 * built once, at construction.
 */
#include "platform/fault.h"

#include <cerrno>
#include <string>
#include <utility>

namespace qorvetta {

// Members are initialised in declaration order, so context_ is filled before what_ reads it; the
// parameter has been moved from by then.
Fault::Fault(int error_number, std::string context, std::optional<int> location)
    : error_number_(error_number),
      location_(location),
      context_(std::move(context)),
      what_("error " + std::to_string(error_number) + ": " + context_) {}

int ErrorNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOSPC:
    // A quota or file-size limit stops a write just as a full disk does, so all three give 61.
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

// The Fault carries no location, which leaves the step to be filled in by whoever reports it.
void ThrowErrno(int err, const std::string& context) {
  throw Fault(ErrorNumberFromErrno(err), context);
}

}  // namespace qorvetta
