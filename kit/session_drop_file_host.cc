/*
 * Answers the drop-file code's file checks, name lookups and failure messages through the session;
 * a missing file ends the program, while a read failure returns after its wait.
 */
#include "kit/session_drop_file_host.h"

#include "kit/report_error.h"
#include "kit/waits.h"
#include "platform/dos_names.h"
#include "platform/fault.h"

namespace qorvetta {

void ReportMissingSystemFile(Session& s, int location) {
  ClearLocalScreen(s);
  s.screens.local.Bell();
  s.screens.local.SetColour(12, 0);
  s.screens.local.SetCursor(19, 20);
  s.screens.local.TeletypeText("Error reading System File!!");
  // ReportError clears this screen at once, so only the wait leaves the message readable.
  DelayOrLocalKey(s, 3);
  ReportError(s, kFileNotFound, location);
}

void ShowReadFailure(Session& s, const std::string& message) {
  s.screens.local.Bell();
  s.screens.local.TeletypeText(message);
  DelayOrLocalKey(s, 4);
}

void SessionDropFileHost::CheckSystemFile(const std::string& dos_path,
                                          int location) {
  if (DosFileExists(dos_path, s_.env())) return;
  ReportMissingSystemFile(s_, location);
}

std::string SessionDropFileHost::Resolve(const std::string& dos_path) {
  return ResolveDosName(dos_path, s_.env());
}

void SessionDropFileHost::ShowReadFailure(const std::string& message) {
  // Qualified because the member of the same name hides the free function here.
  qorvetta::ShowReadFailure(s_, message);
}

}  // namespace qorvetta
