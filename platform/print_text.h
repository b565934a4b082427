// A message of the door's own on standard output or standard error (usage,
// the node check's report, the attach client's words), written whole and
// flushed at once, so that it is out before the terminal is taken over or
// the process ends.
#ifndef QORVETTA_PLATFORM_PRINT_TEXT_H_
#define QORVETTA_PLATFORM_PRINT_TEXT_H_

#include <cstdio>
#include <string_view>

namespace qorvetta {

// True when every byte was written and flushed.
bool PrintText(std::FILE* stream, std::string_view text);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_PRINT_TEXT_H_
