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
// happened (when the thrower knows it), and its cause in words a sysop acts
// on: what the door was doing, the file or device as it was opened, and the
// system's reason ("reading the drop file /srv/bbs/node1/DOOR.SYS: No such
// file or directory"). The thrower knows the file and the reason; what the
// door was doing is said on the way out, by the code that knows why it
// opened that file.
class Fault : public std::exception {
 public:
  // `subject`: the file or device as opened (a path, "socket 9"), or what
  // else the fault concerns; `reason`: why, in the system's words
  // (strerror) or the door's own ("a symbolic link").
  Fault(int error_number, std::string subject, std::string reason,
        std::optional<int> location = std::nullopt);
  // A fault whose subject says it all.
  Fault(int error_number, std::string subject,
        std::optional<int> location = std::nullopt);

  int error_number() const { return error_number_; }
  std::optional<int> location() const { return location_; }
  const std::string& subject() const { return subject_; }
  const std::string& reason() const { return reason_; }
  // What the door was doing ("reading the drop file"); "" until said.
  const std::string& doing() const { return doing_; }
  // The file or device as the sysop knows it, where the thrower named it
  // otherwise (a DOS name that was resolved).
  void set_subject(std::string subject);
  // Says what the door was doing, unless the fault says so already: the
  // code nearest the fault says it best (reading PCBOARD.DAT while reading
  // the drop file).
  void SetDoing(std::string doing);
  // The subject and the reason: "/srv/bbs/node1/DOOR.SYS: No such file or
  // directory".
  std::string Detail() const;
  // What the door was doing and the detail: "reading the drop file
  // /srv/bbs/node1/DOOR.SYS: No such file or directory".
  std::string Cause() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  void Describe();

  int error_number_;
  std::optional<int> location_;
  std::string subject_;
  std::string reason_;
  std::string doing_;
  std::string what_;
};

// Runs `body`; a Fault that it throws is said to have happened while the
// door was `doing` (unless it says what already), and goes on its way.
template <class Body>
decltype(auto) WhileDoing(const std::string& doing, Body&& body) {
  try {
    return body();
  } catch (Fault& fault) {
    fault.SetDoing(doing);
    throw;
  }
}

// The door's normal end: thrown once its work is done, caught only by main.
class ProgramEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "program end"; }
};

// Maps an errno value to the door's error number (the one place this is done):
// ENOENT 53, ENOSPC 61, EIO 57, EACCES and EPERM 70, ENOTDIR 76, a directory
// opened as a file and other path faults 75.
int ErrorNumberFromErrno(int err);

// `path` as the system opened it: a relative path is taken from the working
// directory, so that a fault names the file wherever it is read.
std::string PathAsOpened(const std::string& path);

// The system's reason for errno `err` ("No such file or directory").
std::string SystemReason(int err);

// Throws the Fault for errno `err` about the file or device at `path`
// (PathAsOpened), with the system's reason.
[[noreturn]] void ThrowErrno(int err, const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_FAULT_H_
