#include "kit/session_drop_file_host.h"

#include "kit/report_error.h"
#include "kit/waits.h"
#include "platform/dos_names.h"
#include "platform/fault.h"

namespace qorvetta {

void SessionDropFileHost::CheckSystemFile(const std::string& dos_path,
                                          int location) {
  if (DosFileExists(dos_path, s_.env())) return;
  ClearLocalScreen(s_);
  s_.local.Bell();
  s_.local.SetColour(12, 0);
  s_.local.SetCursor(19, 20);
  s_.local.TeletypeText("Error reading System File!!");
  DelayOrLocalKey(s_, 3);
  ReportError(s_, kFileNotFound, location);
}

std::string SessionDropFileHost::Resolve(const std::string& dos_path) {
  return ResolveDosName(dos_path, s_.env());
}

void SessionDropFileHost::ShowReadFailure(const std::string& message) {
  s_.local.Bell();
  s_.local.TeletypeText(message);
  DelayOrLocalKey(s_, 4);
}

}  // namespace qorvetta
