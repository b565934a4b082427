// The door's per-node activity log QORLOG.<node>: a header and caller line at
// start-up, one line per check, the upgrade line and a separator, appended.
#ifndef QORVETTA_DOOR_ACTIVITY_LOG_H_
#define QORVETTA_DOOR_ACTIVITY_LOG_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text_file.h"

namespace qorvetta {

// "[ mm-dd-yyyy hh:mm:ss ] " followed by 55 "-": 79 characters.
std::string ActivityLogHeader(const LocalTime& t);

// 79 "-".
std::string SeparatorLine();

// `text` as a log may show it: control characters become visible
// substitutes in the caret notation of cat -v (ESC "^[", LF "^J", DEL "^?",
// the C1 controls "M-^[" and so on, whether a lone byte or UTF-8), so that a
// name from a drop file can neither drive the terminal of whoever reads the
// log nor start a line of its own. Every other byte is kept, UTF-8 and CP437
// letters alike.
std::string VisibleText(std::string_view text);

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
