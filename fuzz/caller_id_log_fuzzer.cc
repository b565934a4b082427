// Fuzzes the caller-ID log check: the first ten bytes are the number typed
// (each byte a digit), the rest is IM.LOG as the caller-ID unit wrote it.
// The log is read as a text file must be (fuzz_support.h's TextLines), and
// the check passes exactly when the number its last "NMBR" line carries
// (from the seventh character after the N) is the one typed, writing one
// line to the activity log either way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/checks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/log_check_fuzz.h"
#include "platform/environment.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::LogCheckInput in = fuzz::WriteLogCheckInput(data, size, "IM.LOG");
  const std::vector<std::string> lines = fuzz::TextLines(in.log);
  FUZZ_CHECK(ReadTextLines(fuzz::ScratchDir::Get().path() + "/IM.LOG") ==
             lines);
  std::string number;
  for (const std::string& line : lines) {
    const size_t n = line.find("NMBR");
    if (n != std::string::npos) {
      number = n + 7 < line.size() ? line.substr(n + 7) : "";
    }
  }
  const MapEnvironment env;
  const std::optional<bool> passed = fuzz::RunLogCheck([&](ActivityLog& log) {
    return CallerIdLogCheck(in.dos_path, in.entered, log, env);
  });
  FUZZ_CHECK(!passed || *passed == (number == in.entered));
  return 0;
}
