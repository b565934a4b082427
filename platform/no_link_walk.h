#ifndef QORVETTA_PLATFORM_NO_LINK_WALK_H_
#define QORVETTA_PLATFORM_NO_LINK_WALK_H_

#include <string>

namespace qorvetta {

// Opens `path` with `flags` (and `mode`, for a file `flags` may create) so
// that no component of it may be a symbolic link, by walking it: each
// directory on the way is opened by itself from the one before with no link
// followed, and the last component is opened from the last directory with
// O_NOFOLLOW. What openat2's RESOLVE_NO_SYMLINKS does where the kernel (before
// 5.6), an emulator or a sandbox has no openat2. Returns the descriptor, or
// -1 with errno as open(2) sets it: ELOOP for a link anywhere on the way.
int OpenWalkingWithoutLinks(const std::string& path, int flags, unsigned mode);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_NO_LINK_WALK_H_
