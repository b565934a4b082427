// qorvetta --check CONFIG [LOCAL] [/FD] ...: tells the sysop what the door
// would do on this node, and what stands in the way, before a caller finds
// out. It reads the configuration and the drop file exactly as the door's
// start-up does (the same command-line parsing, line-1 substitution, choice
// of reader and readers), and asks what the door would refuse with the
// door's own probes, in this process, with its user's rights and
// descriptors: the files the door writes are tried with the door's opens
// (changing none), Upgrade.bat as the door reads and starts it, the socket
// and the console as the door looks at them. It opens no line and draws
// nothing. A problem is what the door would refuse or what fails every call:
// the node is ready, with none, exactly when a caller can be verified.
#ifndef QORVETTA_DOOR_NODE_CHECK_H_
#define QORVETTA_DOOR_NODE_CHECK_H_

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"

namespace qorvetta {

// Checks the node that `command_line` (the door's own command line) would
// run on, from the current directory with `env`, and adds a plain report
// to `out`. True when the node is ready (no problem found). Cold, as the
// attach client is: its code lies apart from the door's.
[[gnu::cold]] bool CheckNode(const std::string& command_line,
                             const Environment& env, const LocalTime& now,
                             std::string& out);

// `qorvetta --check` with the words after "--check": the report on standard
// output; exit status 0 when the node is ready, 1 otherwise.
[[gnu::cold]] int RunNodeCheck(const std::vector<std::string>& args);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_NODE_CHECK_H_
