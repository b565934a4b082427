// The end of the check chain: Upgrade.bat for a verified caller, the log's
// closing lines and the success or failure screen.
#ifndef QORVETTA_DOOR_OUTCOME_H_
#define QORVETTA_DOOR_OUTCOME_H_

#include <chrono>
#include <functional>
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

// How long the door waits for Upgrade.bat with the caller on the line, and
// how long once the caller has gone (see README: "Upgrade.bat").
inline constexpr std::chrono::seconds kUpgradeLimit{60};
inline constexpr std::chrono::seconds kUpgradeLimitCallerGone{10};

// Runs the outcome: Upgrade.bat when no check failed, the log lines, the
// result screen, and closes the log. The log says what became of
// Upgrade.bat: it ended by itself, or it was stopped (at the limit, some
// seconds after the caller left, or when the BBS told the door to end). One
// that cannot be started is logged and ends the run as a fault (its errno's
// error number) after `not_started` has run.
void Outcome(Session& s, bool check_failed, ActivityLog& log,
             const std::function<void()>& not_started = nullptr);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_OUTCOME_H_
