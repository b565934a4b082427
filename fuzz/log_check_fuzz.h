// What the targets of the log checks share: the number typed and the log
// cut from the input, the log put in the scratch directory, and the check
// run with an activity log of its own, which must get exactly one line.
#ifndef QORVETTA_FUZZ_LOG_CHECK_FUZZ_H_
#define QORVETTA_FUZZ_LOG_CHECK_FUZZ_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/activity_log.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_file.h"

namespace qorvetta::fuzz {

struct LogCheckInput {
  std::string entered;   // ten digits
  std::string_view log;  // the log's bytes
  std::string dos_path;  // where the log is, as the configuration names it
};

// Cuts the input: the number typed is made of its first ten bytes (each
// byte's value modulo 10, a missing byte 0), the log of the bytes after
// them. Empties the scratch directory and writes the log there as `name`.
inline LogCheckInput WriteLogCheckInput(const uint8_t* data, size_t size,
                                        std::string_view name) {
  LogCheckInput in;
  for (size_t i = 0; i < 10; ++i) {
    in.entered += static_cast<char>('0' + (i < size ? data[i] : 0) % 10);
  }
  in.log = AsText(data, size).substr(std::min<size_t>(10, size));
  const ScratchDir& dir = ScratchDir::Get();
  dir.Clear();
  dir.Write(name, in.log);
  in.dos_path = dir.DosPath(name);
  return in;
}

// Whether `check` passed; nothing when it stopped on a Fault.
inline std::optional<bool> RunLogCheck(
    const std::function<bool(ActivityLog&)>& check) {
  const std::string path = ScratchDir::Get().path() + "/QORLOG.1";
  std::optional<bool> passed;
  Accepted(
      [&] {
        ActivityLog log(path);
        passed = check(log);
        log.Close();
        FUZZ_CHECK(ReadTextLines(path).size() == 1);
      },
      "check");
  return passed;
}

}  // namespace qorvetta::fuzz

#endif  // QORVETTA_FUZZ_LOG_CHECK_FUZZ_H_
