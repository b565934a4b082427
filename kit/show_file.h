// Text file display with paging.
#ifndef QORVETTA_KIT_SHOW_FILE_H_
#define QORVETTA_KIT_SHOW_FILE_H_

#include <string>

#include "kit/session.h"

namespace qorvetta {

// `file_name` is trimmed in place.
void ShowFile(Session& s, std::string& file_name, int pause_at_end,
              int clear_first);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SHOW_FILE_H_
