// The checks a typed telephone number goes through, in their fixed order:
// the caller-ID log, the drop file's home phone, the call-back verifier's log
// and the door's own register of used numbers (used_register.h). Each writes
// its one result line to the activity log and says whether it passed.
#ifndef QORVETTA_DOOR_CHECKS_H_
#define QORVETTA_DOOR_CHECKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "door/activity_log.h"
#include "platform/environment.h"

namespace qorvetta {

// The number the last "NMBR" line of a caller-ID log carries: the text from
// 7 characters after the N of the line's first "NMBR" to the end of the line.
// Empty when no line holds "NMBR".
std::string LastCallerIdNumber(const std::vector<std::string>& lines);

// The caller-ID log check. `path` is the upper-cased configuration line.
// A missing log writes its line and a separator at once.
bool CallerIdLogCheck(const std::string& path, const std::string& entered,
                      ActivityLog& log, const Environment& env);

// True when the digits of `home_phone` spell the same number as `entered`
// (leading zeros do not count; no digits count as 0). Compared as digit
// strings, so a long home phone can neither overflow nor lose precision.
bool HomePhoneMatches(std::string_view home_phone, std::string_view entered);

bool DropFilePhoneCheck(const std::string& home_phone,
                        const std::string& entered, ActivityLog& log);

// "ddd-ddd-dddd" for ten digits.
std::string DashedNumber(std::string_view entered);

// True when a verifier log line records `dashed`: its first 23 characters are
// exactly "- Entered phone number " and characters 24 to 35 are `dashed`.
bool VerifierLineRecords(std::string_view line, std::string_view dashed);

// The verifier log check: fails when the log records the number already.
bool VerifierLogCheck(const std::string& path, const std::string& entered,
                      ActivityLog& log, const Environment& env);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_CHECKS_H_
