// Fuzzes the call-back verifier's log check: the first ten bytes are the
// number typed (each byte a digit), the rest is the verifier's log. The log
// is read as a text file must be (fuzz_support.h's TextLines), and the check
// fails exactly when a line records the number: it begins "- Entered phone
// number " and the twelve characters after are the number as ddd-ddd-dddd.
// It writes one line to the activity log either way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/checks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/log_check_fuzz.h"
#include "platform/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::LogCheckInput in =
      fuzz::WriteLogCheckInput(data, size, "VERIFIER.LOG");
  const std::string& e = in.entered;
  const std::string record = "- Entered phone number " + e.substr(0, 3) + "-" +
                             e.substr(3, 3) + "-" + e.substr(6);
  bool recorded = false;
  for (const std::string& line : fuzz::TextLines(in.log)) {
    recorded = recorded || line.starts_with(record);
  }
  const MapEnvironment env;
  const std::optional<bool> passed = fuzz::RunLogCheck([&](ActivityLog& log) {
    return VerifierLogCheck(in.dos_path, in.entered, log, env);
  });
  FUZZ_CHECK(!passed || *passed == !recorded);
  return 0;
}
