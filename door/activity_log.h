// The door's per-node activity log QORLOG.<node>: a header and caller line at
// start-up, one line per check, the upgrade line and a separator, appended.
#ifndef QORVETTA_DOOR_ACTIVITY_LOG_H_
#define QORVETTA_DOOR_ACTIVITY_LOG_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text_file.h"
#include "platform/visible_text.h"

namespace qorvetta {

// "[ mm-dd-yyyy hh:mm:ss ] " followed by 55 "-": 79 characters.
std::string ActivityLogHeader(const LocalTime& t);

// 79 "-".
std::string SeparatorLine();

class ActivityLog {
 public:
  // Opens (creating when missing) the log at the POSIX path `path` for
  // appending. Throws Fault.
  explicit ActivityLog(const std::string& path) : file_(path) {}

  // Writes `line` (with VisibleText) as one line.
  void WriteLine(std::string_view line) { file_.WriteLine(VisibleText(line)); }
  void WriteSeparator() { file_.WriteLine(SeparatorLine()); }
  void Close() { file_.Close(); }

 private:
  TextAppender file_;
};

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_ACTIVITY_LOG_H_
