// Text file display with paging.
#ifndef QORVETTA_KIT_SHOW_FILE_H_
#define QORVETTA_KIT_SHOW_FILE_H_

#include <string>
#include <string_view>

#include "kit/session.h"

namespace qorvetta {

// True when ShowFile shows `file_name`: a regular file reached through no
// symbolic link but those FollowTrustedLinks takes. Screens lie where the
// BBS's user or a caller's upload may write, so a link someone else slipped
// in is no screen, and is treated as a missing one.
bool ScreenExists(std::string_view file_name, const Environment& env);

// `file_name` is trimmed in place. PauseAtEnd waits for Enter after the
// file; ClearFirst clears the screen before it.
void ShowFile(Session& s, std::string& file_name, bool pause_at_end,
              bool clear_first);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SHOW_FILE_H_
