// Fuzzes the caller-ID log check: the first ten bytes are the number typed
// (each byte a digit), the rest is IM.LOG as the caller-ID unit wrote it.
// The log is read as a text file must be (fuzz_support.h's TextLines), and
// the check passes exactly when the number its last "NMBR" line carries
// (from the seventh character after the N) is the one typed, writing one
// line to the activity log either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/activity_log.h"
#include "door/checks.h"
#include "fuzz/fuzz_support.h"
#include "platform/environment.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  const fuzz::TypedNumber typed =
      fuzz::SplitTypedNumber(fuzz::AsText(data, size));
  const std::string& entered = typed.digits;
  const std::string_view text = typed.rest;
  dir.Write("IM.LOG", text);

  const std::vector<std::string> lines = fuzz::TextLines(text);
  FUZZ_CHECK(ReadTextLines(dir.path() + "/IM.LOG") == lines);
  std::string number;
  for (const std::string& line : lines) {
    const size_t n = line.find("NMBR");
    if (n != std::string::npos)
      number = n + 7 < line.size() ? line.substr(n + 7) : "";
  }

  const MapEnvironment env;
  bool passed = false;
  fuzz::Accepted(
      [&] {
        ActivityLog log(dir.path() + "/QORLOG.1");
        passed = CallerIdLogCheck(dir.DosPath("IM.LOG"), entered, log, env);
        log.Close();
        FUZZ_CHECK(passed == (number == entered));
        FUZZ_CHECK(ReadTextLines(dir.path() + "/QORLOG.1").size() == 1);
      },
      "check");
  return 0;
}
