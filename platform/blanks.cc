/*
 * Trims by finding the first or last character that is not a space and copying the part kept into
 * a new string; TrimBlanks chains both one-sided trims.
 */
#include "platform/blanks.h"

namespace qorvetta {

std::string TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

std::string TrimLeadingBlanks(std::string_view text) {
  // No match means the text is empty or all spaces.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string()
                                         : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string()
                                        : std::string(text.substr(0, last + 1));
}

}  // namespace qorvetta
