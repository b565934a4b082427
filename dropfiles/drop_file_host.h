// What the drop-file readers and writers need from the rest of the door: DOS
// name resolution, the clock, the environment and the missing-file check.
// The kit implements it over the session; tests implement it over a
// temporary directory.
#ifndef QORVETTA_DROPFILES_DROP_FILE_HOST_H_
#define QORVETTA_DROPFILES_DROP_FILE_HOST_H_

#include <string>

#include "platform/clock.h"
#include "platform/environment.h"

namespace qorvetta {

class DropFileHost {
 public:
  virtual ~DropFileHost() = default;

  // Returns when `dos_path` names an existing file. Otherwise shows "Error
  // reading System File!!" and ends the program through ReportError with
  // error 53 and `location` (it does not return: it throws).
  virtual void CheckSystemFile(const std::string& dos_path, int location) = 0;

  // The POSIX path for a DOS name (see platform/dos_names.h).
  virtual std::string Resolve(const std::string& dos_path) = 0;

  // Shows a reader's own failure message on the local screen before the
  // reader ends the program (throws ProgramEnd): a beep, `message` at the
  // current cursor position, and a 4-second wait that a local key ends early.
  // Used for "Error reading PCBOARD.SYS". The default shows nothing.
  virtual void ShowReadFailure(const std::string& message) { (void)message; }

  virtual LocalTime Now() = 0;
  virtual const Environment& env() = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILE_HOST_H_
