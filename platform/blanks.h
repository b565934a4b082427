// Trimming blanks as BASIC's LTRIM$ and RTRIM$ do: only the space (byte 32)
// counts; tabs and other bytes stay.
#ifndef QORVETTA_PLATFORM_BLANKS_H_
#define QORVETTA_PLATFORM_BLANKS_H_

#include <string>
#include <string_view>

namespace qorvetta {

std::string TrimBlanks(std::string_view text);  // both ends
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_BLANKS_H_
