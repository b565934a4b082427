// The two ways the door's run ends without returning: a run-time fault, which
// main hands to ReportError, and the door's own end (DoorExit and the silent
// ends of start-up), which main turns into exit code 0. Both unwind to main so
// that destructors put the line and the console back on the way.
#ifndef QORVETTA_PLATFORM_FAULT_H_
#define QORVETTA_PLATFORM_FAULT_H_

#include <exception>
#include <optional>
#include <string>

namespace qorvetta {

// Error numbers of the door's error table that the platform produces.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kBadFileNumber = 52,
  kBadFileMode = 54,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A run-time fault: the door's error number, the numbered step where it
// happened (when the thrower knows it) and a note naming the file or device.
class Fault : public std::exception {
 public:
  Fault(int error_number, std::string context,
        std::optional<int> location = std::nullopt);

  int error_number() const { return error_number_; }
  std::optional<int> location() const { return location_; }
  const std::string& context() const { return context_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int error_number_;
  std::optional<int> location_;
  std::string context_;
  std::string what_;
};

// The door's normal end: thrown once its work is done, caught only by main.
class ProgramEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "program end"; }
};

// Maps an errno value to the door's error number (the one place this is done):
// ENOENT 53, ENOSPC 61, EIO 57, EACCES and EPERM 70, ENOTDIR 76, a directory
// opened as a file and other path faults 75.
int ErrorNumberFromErrno(int err);

// Throws the Fault for errno `err`, naming `context` (usually a path).
[[noreturn]] void ThrowErrno(int err, const std::string& context);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_FAULT_H_
