// Text file display with paging.
#ifndef QORVETTA_KIT_SHOW_FILE_H_
#define QORVETTA_KIT_SHOW_FILE_H_

#include <string>

#include "kit/session.h"

namespace qorvetta {

// `file_name` is trimmed in place. PauseAtEnd waits for Enter after the
// file; ClearFirst clears the screen before it.
void ShowFile(Session& s, std::string& file_name, bool pause_at_end,
              bool clear_first);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SHOW_FILE_H_
