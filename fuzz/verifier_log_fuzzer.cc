// Fuzzes the call-back verifier's log check: the first ten bytes are the
// number typed (each byte a digit), the rest is the verifier's log. The log
// is read as a text file must be (fuzz_support.h's TextLines), and the check
// fails exactly when a line records the number: it begins "- Entered phone
// number " and the twelve characters after are the number as ddd-ddd-dddd.
// It writes one line to the activity log either way.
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
  dir.Write("VERIFIER.LOG", text);

  const std::string record = "- Entered phone number " + entered.substr(0, 3) +
                             "-" + entered.substr(3, 3) + "-" +
                             entered.substr(6);
  bool recorded = false;
  for (const std::string& line : fuzz::TextLines(text)) {
    recorded = recorded || line.starts_with(record);
  }

  const MapEnvironment env;
  fuzz::Accepted(
      [&] {
        ActivityLog log(dir.path() + "/QORLOG.1");
        const bool passed =
            VerifierLogCheck(dir.DosPath("VERIFIER.LOG"), entered, log, env);
        log.Close();
        FUZZ_CHECK(passed == !recorded);
        FUZZ_CHECK(ReadTextLines(dir.path() + "/QORLOG.1").size() == 1);
      },
      "check");
  return 0;
}
