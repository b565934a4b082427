// The drop-file writers' view of the door: DOS names, the clock and the
// environment of the session. And the screens start-up shows for a reader
// that stopped: the missing-file screen before ReportError ends the program,
// and a reader's own failure message.
#ifndef QORVETTA_KIT_SESSION_DROP_FILE_HOST_H_
#define QORVETTA_KIT_SESSION_DROP_FILE_HOST_H_

#include <string>

#include "dropfiles/drop_file_host.h"
#include "kit/session.h"

namespace qorvetta {

// A missing file: the local screen cleared, a bell, "Error reading System
// File!!" in light red at row 19, column 20, a 3-second wait that a local key
// ends, then ReportError with error 53 and `location`.
[[noreturn]] void ReportMissingSystemFile(Session& s, int location);

// A reader's own failure: a beep, `message` at the current cursor position,
// and a 4-second wait that a local key ends early.
void ShowReadFailure(Session& s, const std::string& message);

class SessionDropFileHost : public DropFileHost {
 public:
  explicit SessionDropFileHost(Session& s) : s_(s) {}

  // A missing file is reported as ReportMissingSystemFile does.
  void CheckSystemFile(const std::string& dos_path, int location) override;
  std::string Resolve(const std::string& dos_path) override;
  void ShowReadFailure(const std::string& message) override;
  LocalTime Now() override { return s_.Now(); }
  const Environment& env() override { return s_.env(); }

 private:
  Session& s_;
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SESSION_DROP_FILE_HOST_H_
