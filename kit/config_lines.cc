/*
 * Hands out the held lines one by one through a single cursor, which stops at the end, so a read
 * past it gives the same answer again.
 */
#include "kit/config_lines.h"

#include <utility>

#include "platform/text_file.h"

namespace qorvetta {

ConfigLines::ConfigLines(std::string path, std::vector<std::string> lines,
                         std::optional<Fault> end_fault, int lines_before)
    : path_(std::move(path)),
      lines_(std::move(lines)),
      end_fault_(std::move(end_fault)),
      lines_before_(lines_before) {}

std::optional<std::string> ConfigLines::ReadLine() {
  if (next_ < lines_.size()) return lines_[next_++];
  if (end_fault_) throw *end_fault_;
  return std::nullopt;
}

std::string ConfigLines::ReadLineOrFault() {
  std::optional<std::string> line = ReadLine();
  if (!line) {
    // No line is left here, so next_ is lines_.size(): 4 lines before and 2 held give 6.
    throw Fault(kInputPastEnd, path_,
                FileEndsReason(lines_before_ + static_cast<int>(next_)));
  }
  return *std::move(line);
}

}  // namespace qorvetta
