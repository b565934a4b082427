// DOS file names on a Linux file system. Every name the door opens is resolved
// one path component at a time without regard to case: an exact match first,
// else the first case-insensitive match in byte order. "\" separates
// components as "/" does; a drive prefix "X:" stands for the directory in
// LINTEL_DRIVE_X (or "/" when unset). A relative name is taken from the
// current directory.
#ifndef QORVETTA_PLATFORM_DOS_NAMES_H_
#define QORVETTA_PLATFORM_DOS_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace qorvetta {

// The POSIX path that `dos_name` resolves to. Components that exist are
// replaced by their on-disk spelling; the first component that matches
// nothing and everything after it are kept as spelled (with "/" separators),
// so that a new file is created with the door's spelling.
std::string ResolveDosName(std::string_view dos_name, const Environment& env);

// The POSIX path of the file `name` (one component, no drive or separator)
// in the POSIX directory `directory` ("" for the current one), resolved as
// ResolveDosName resolves a component: the directory is taken as it is.
std::string ResolveDosNameIn(const std::string& directory,
                             std::string_view name);

// The existing file or directory that `dos_name` names, or nothing.
std::optional<std::string> FindDosFile(std::string_view dos_name,
                                       const Environment& env);

// The existing regular file that `dos_name` names (DOS's directory search
// for one name), or nothing.
std::optional<std::string> FindDosRegularFile(std::string_view dos_name,
                                              const Environment& env);

// True when `dos_name` names an existing regular file.
bool DosFileExists(std::string_view dos_name, const Environment& env);

// Upper-cases a to z only (DOS's UCASE$: bytes above 127 are left alone).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_DOS_NAMES_H_
