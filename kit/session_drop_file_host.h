// The drop-file readers' and writers' view of the door: DOS names, the clock
// and the environment of the session, and the missing-file screen shown on
// the sysop's screen before ReportError ends the program.
#ifndef QORVETTA_KIT_SESSION_DROP_FILE_HOST_H_
#define QORVETTA_KIT_SESSION_DROP_FILE_HOST_H_

#include <string>

#include "dropfiles/drop_file_host.h"
#include "kit/session.h"

namespace qorvetta {

class SessionDropFileHost : public DropFileHost {
 public:
  explicit SessionDropFileHost(Session& s) : s_(s) {}

  // A missing file: the local screen cleared, a bell, "Error reading System
  // File!!" in light red at row 19, column 20, a 3-second wait that a local
  // key ends, then ReportError with error 53 and `location`.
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
