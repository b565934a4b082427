// The end of the check chain: Upgrade.bat for a verified caller, the log's
// closing lines and the success or failure screen.
#ifndef QORVETTA_DOOR_OUTCOME_H_
#define QORVETTA_DOOR_OUTCOME_H_

#include <string>
#include <vector>

#include "door/activity_log.h"
#include "kit/session.h"

namespace qorvetta {

// The words of the caller's name as Upgrade.bat receives them: the name split
// at its blanks (the first word, the second, then each further word).
std::vector<std::string> UpgradeArguments(const std::string& user_name);

// The descriptor Upgrade.bat's output goes to: the door's standard error
// unless that is the line, else -1 (/dev/null).
int UpgradeOutputFd(const Session& s);

// Runs the outcome: Upgrade.bat when no check failed, the log lines, the
// result screen, and closes the log.
void Outcome(Session& s, bool check_failed, ActivityLog& log);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_OUTCOME_H_
