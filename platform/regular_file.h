// Opening the files the door shares with the BBS and its callers. Root often
// runs the door in a node directory that another user can write, so a name
// there may have been turned into a symbolic link to some other file, or into
// a FIFO that would hold open() for ever. These opens never wait, never take
// anything but a regular file, and tell which file they opened, so that a
// file written back can be checked to be the one that was read.
#ifndef QORVETTA_PLATFORM_REGULAR_FILE_H_
#define QORVETTA_PLATFORM_REGULAR_FILE_H_

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace qorvetta {

// The reasons a fault gives for what is not a regular file: a symbolic link
// where the door opens only the file itself, and a file of kind `mode` (its
// st_mode): "a FIFO, not a regular file".
extern const char* const kSymbolicLinkReason;
// The reason for a path that held no link when FollowTrustedLinks walked it
// and holds one when it is opened: a directory or the file renamed and a
// link put in its place.
extern const char* const kLinkOnTheWayReason;
std::string NotRegularReason(unsigned mode);

// The fault (70) for the file at `path` when it is no longer the one the
// door read: it has been replaced since.
Fault NotTheFileRead(const std::string& path);

// Why `path` (links followed) is no regular file to open, in the words a
// fault gives: the system's reason ("No such file or directory") or the
// file's kind; nothing when it is one. Looks without opening it.
std::optional<std::string> RegularFileProblem(const std::string& path);

// Which file a name led to: its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT,
// O_APPEND as wanted; a new file gets `mode`) without following a symbolic
// link at its end and without waiting in open(), and refuses what is not a
// regular file. Returns the descriptor, close-on-exec, in blocking mode.
// Throws Fault: a link, a directory, a FIFO or a device is 75, otherwise
// the open's own error.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);

// The directory `path`'s file is in: "." for a bare name, "/" at the top.
std::string DirectoryOf(const std::string& path);
// The file's own name: what follows the last "/".
std::string BaseOf(const std::string& path);
// `dir` and `name` joined by one "/"; `dir` "" is the current directory.
std::string JoinedPath(const std::string& dir, std::string_view name);
// The names between the slashes of `path`, in order, without empty ones
// ("." and ".." are kept).
std::vector<std::string> PathComponents(std::string_view path);

// What OpenRegularFile(path, flags) would do here, found without creating or
// changing a file and without opening a device: nothing when it would open
// the file, else the Fault it would throw. A file that is there is opened
// with `flags` less O_CREAT and O_TRUNC, and closed again. When `flags`
// write, the file's directory is also asked for a new file, one without a
// name (O_TMPFILE) that goes with its close, and a line is written to it:
// the directory's refusal counts when the file is missing (and `flags`
// would create it), a full disk counts always.
std::optional<Fault> ProbeOpenRegularFile(const std::string& path, int flags);

// As OpenRegularFile for reading, but symbolic links are followed: for the
// files the sysop names, which may lie anywhere and be linked there on
// purpose. A FIFO or a device is still refused at once (75).
int OpenRegularFileThroughLinks(const std::string& path);

// As OpenRegularFile, but no component of `path` may be a symbolic link:
// for a path that FollowTrustedLinks gave, which held none when it was
// walked. A directory on the way that has since been swapped for a link is
// refused (75, kLinkOnTheWayReason) instead of followed, so that what the
// walk checked is what is opened. (Where the kernel has no openat2, the
// path is walked to the same rule.)
int OpenRegularFileWithoutLinks(const std::string& path, int flags,
                                unsigned mode = 0644);

// The file `path` names, opened with `flags` through the links
// FollowTrustedLinks allows and no other: the drop file and the files read
// with it, which the door writes back, and the screens. A BBS's own links
// work; a link that breaks the rules is Fault 70, one slipped in after the
// walk Fault 75.
int OpenRegularFileThroughTrustedLinks(const std::string& path, int flags);

// The directory at `path`, which holds no link (the directory of a path
// that FollowTrustedLinks gave), opened for the *at() calls, with no link
// followed on the way: its descriptor, or -1 with errno as open(2) sets it
// (ELOOP for a link that has taken a directory's place).
int OpenDirectoryWithoutLinks(const std::string& path);

// The identity of the file open on `fd`. Throws Fault naming `path`.
FileIdentity IdentityOf(int fd, const std::string& path);
// The identity of the file `st` (from a stat call) describes.
FileIdentity IdentityOf(const struct stat& st);

// Gives the regular file `path`, which this process has just made, to the
// owner and group of its directory when another user owns that directory
// (root making a node's file in the BBS user's directory), so that the doors
// that run as that user can still write it. No link is followed, and a file
// with more than one name (a hard link put in its place) is left alone, as
// is any file when something fails.
void GiveToDirectoryOwner(const std::string& path);

// The file that `path` names with every symbolic link on the way followed,
// as a path that holds no link. Two rules hold for the links (Fault 70 for
// one that breaks them):
//   - the kernel's protected_symlinks rule, at every component, whether or
//     not the system has it on: a link in a sticky directory that anyone may
//     write is followed only when this process's user or the directory's
//     owner made it;
//   - a link that names the file itself must belong to root or to the file's
//     owner, so that a link a BBS or root made works and one that another
//     user slipped in is refused.
// A path without a link comes back as it is; one that names nothing comes
// back as it is too, for the open to report. Open what it gives with
// OpenRegularFileWithoutLinks (or OpenDirectoryWithoutLinks), so that no
// link is followed after the walk.
std::string FollowTrustedLinks(const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_REGULAR_FILE_H_
