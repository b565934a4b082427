// QORUSED.LOG, the register's companion log beside QORUSED.DAT: one line for
// each number added to the register, saying who verified it and when. The
// register itself holds only the digits. A line is
//
//   mm-dd-yyyy hh:mm:ss node N NAME NUMBER    (the door verified a caller)
//   mm-dd-yyyy hh:mm:ss sysop USER NUMBER     (qorvetta --register add)
//
// NAME is the caller's name as the activity log shows it (VisibleText), so a
// line holds no control character; NUMBER, the ten digits, is its last word.
// The log is appended whole lines, CR LF, as the door's other logs are; a
// number added again later has a later line, and the last one counts.
#ifndef QORVETTA_DOOR_REGISTER_LOG_H_
#define QORVETTA_DOOR_REGISTER_LOG_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qorvetta {

struct RegisterLogEntry {
  std::string date;         // mm-dd-yyyy
  std::string time;         // hh:mm:ss
  std::optional<int> node;  // the caller's node; none: the sysop added it
  std::string name;         // the caller's name, or the sysop's login
  std::string number;       // ten digits
  friend bool operator==(const RegisterLogEntry&,
                         const RegisterLogEntry&) = default;
};

// The entry for a number verified now: a caller's on `node`, or the sysop's.
RegisterLogEntry RegisterLogEntryAt(const LocalTime& t, std::optional<int> node,
                                    std::string_view name,
                                    std::string_view number);

// The line for `entry`, without its line end; the name through VisibleText.
std::string RegisterLogLine(const RegisterLogEntry& entry);

// The entry a line of the log holds, or nothing for a line of another shape
// (a line edited by hand, a piece cut short).
[[gnu::cold]] std::optional<RegisterLogEntry> ParseRegisterLogLine(
    std::string_view line);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_REGISTER_LOG_H_
