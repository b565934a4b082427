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

// How ShowFile frames a screen. The door's screens take both.
struct ScreenFraming {
  bool clear_first = true;   // else the screen starts at row 1 as it stands
  bool pause_at_end = true;  // the press-Enter prompt after the file
};

// Shows the screen `file_name` (trimmed in place) to both sides, a page of 21
// lines at a time with the continue-or-exit prompt between, or whole when it
// moves the cursor (an animation). A missing screen is "File not found!".
void ShowFile(Session& s, std::string& file_name,
              const ScreenFraming& framing = {});

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SHOW_FILE_H_
