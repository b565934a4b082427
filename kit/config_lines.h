// The configuration file's lines that follow the kit's, as start-up read
// them: the door takes its own lines from here, in order.
#ifndef QORVETTA_KIT_CONFIG_LINES_H_
#define QORVETTA_KIT_CONFIG_LINES_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace qorvetta {

class ConfigLines {
 public:
  // `lines` as read from the file at `path` after its first `lines_before`;
  // `end_fault`, when set, is what reading stopped on, thrown where the file
  // would have thrown it.
  ConfigLines(std::string path, std::vector<std::string> lines,
              std::optional<Fault> end_fault = std::nullopt,
              int lines_before = 0);

  // The next line, or nothing at the end of the file.
  std::optional<std::string> ReadLine();
  // The next line; at the end of the file a Fault 62 ("Input Past End").
  std::string ReadLineOrFault();

 private:
  std::string path_;
  std::vector<std::string> lines_;
  std::optional<Fault> end_fault_;
  int lines_before_;
  size_t next_ = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CONFIG_LINES_H_
