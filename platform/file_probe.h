// What is at a path, found without opening it (so nothing waits and no
// device wakes): for the node check, which reports on a node without
// touching it.
#ifndef QORVETTA_PLATFORM_FILE_PROBE_H_
#define QORVETTA_PLATFORM_FILE_PROBE_H_

#include <optional>
#include <string>

#include "platform/regular_file.h"

namespace qorvetta {

enum class FileKind { kMissing, kRegular, kDirectory, kLink, kOther };

// What the name `path` itself is: a symbolic link is kLink.
FileKind NameKind(const std::string& path);

// What `path` leads to, links followed (never kLink).
FileKind PathKind(const std::string& path);

// True when a user other than root may create or replace names in
// `directory`: it belongs to another user, or its group or others may write.
bool OtherUsersMayWrite(const std::string& directory);

bool RunningAsRoot();

// The login name of the user who runs this process (its real user), or
// "uid N" when the system knows no name for it.
std::string RealUserName();

// The process that holds a record lock on the regular file `path` that a
// write lock on the whole file would wait for; nothing when there is none
// (or no such file). Opens the file only to ask, without following a link
// or waiting.
std::optional<long> LockHolder(const std::string& path);

// The process's working directory, or "?" when it cannot be named.
std::string WorkingDirectory();

// The file `path` leads to (links followed), or nothing when it leads to
// none: two names of one directory ("." and its full path) are one.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// `path` as an absolute path without links, ".." or "."; `path` itself when
// it leads nowhere.
std::string RealPath(const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_FILE_PROBE_H_
