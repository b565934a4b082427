// The door's per-node activity log QORLOG.<node>: a header and caller line at
// start-up, one line per check, the upgrade line and a separator, appended.
#ifndef QORVETTA_DOOR_ACTIVITY_LOG_H_
#define QORVETTA_DOOR_ACTIVITY_LOG_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/fault.h"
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
  // appending. Throws Fault; each says what the door was doing with the log.
  explicit ActivityLog(const std::string& path) try : file_(path) {
  } catch (Fault& fault) {
    fault.SetDoing("opening the activity log");
  }

  // Writes `line` (with VisibleText) as one line.
  void WriteLine(std::string_view line) {
    Writing([&] { file_.WriteLine(VisibleText(line)); });
  }
  void WriteSeparator() {
    Writing([&] { file_.WriteLine(SeparatorLine()); });
  }
  void Close() {
    Writing([&] { file_.Close(); });
  }

 private:
  template <class Body>
  static void Writing(Body&& body) {
    WhileDoing("writing the activity log", body);
  }

  TextAppender file_;
};

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_ACTIVITY_LOG_H_
