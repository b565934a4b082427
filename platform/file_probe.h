// What is at a path, found without opening it (so nothing waits and no
// device wakes): for the node check, which reports on a node without
// touching it.
#ifndef QORVETTA_PLATFORM_FILE_PROBE_H_
#define QORVETTA_PLATFORM_FILE_PROBE_H_

#include <string>

namespace qorvetta {

// True when something is at `path`, a link that leads nowhere included.
bool NameExists(const std::string& path);

// True when `path`, links followed, leads to something.
bool PathLeadsSomewhere(const std::string& path);

// True when this process may create files in `directory`.
bool DirectoryWritable(const std::string& directory);

// The process's working directory, or "?" when it cannot be named.
std::string WorkingDirectory();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_FILE_PROBE_H_
