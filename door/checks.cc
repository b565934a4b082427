/*
 * Decides whether a typed telephone number agrees with the caller-ID log and the drop file and is
 * absent from the verifier's log. Each check with a log argument writes its result there and
 * returns true for a pass; small text helpers do the comparing and can be tested without files. A
 * missing log file counts as a failure.
 */
#include "door/checks.h"

#include "platform/dos_names.h"
#include "platform/text_file.h"

namespace qorvetta {

std::string LastCallerIdNumber(const std::vector<std::string>& lines) {
  std::string number;
  for (const std::string& line : lines) {
    size_t n = line.find("NMBR");
    if (n == std::string::npos) continue;
    // In "NMBR = 5551234567" the value starts at index 7. A later line with nothing there sets the
    // number back to empty instead of keeping the earlier one.
    number = n + 7 < line.size() ? line.substr(n + 7) : "";
  }
  return number;
}

bool CallerIdLogCheck(const std::string& path, const std::string& entered,
                      ActivityLog& log, const Environment& env) {
  if (!DosFileExists(path, env)) {
    log.WriteLine("IM.LOG file NOT FOUND");
    log.WriteSeparator();
    return false;
  }
  const std::string number =
      LastCallerIdNumber(ReadTextLines(ResolveDosName(path, env)));
  if (number.empty()) {
    log.WriteLine("IM.LOG entry NOT FOUND");
    return false;
  }
  // The two fixed texts are tested before the comparison, which they would fail too, so that the
  // log tells why no number was available.
  if (number == "OUT OF AREA") {
    log.WriteLine("IM.LOG entry = OUT OF AREA");
    return false;
  }
  if (number == "PRIVATE #") {
    log.WriteLine("IM.LOG entry = PRIVATE #");
    return false;
  }
  if (number != entered) {
    log.WriteLine("IM.LOG entry does NOT match phone number entered");
    return false;
  }
  log.WriteLine("QOR FILE......... check OK");
  return true;
}

namespace {
// The digits of `text` without leading zeros; "0" when none are left.
std::string CanonicalDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    // Zeros are dropped only until the first digit is kept: "0555 1234567" gives "5551234567",
    // while "1050" stays whole.
    if (digits.empty() && c == '0') continue;
    digits += c;
  }
  return digits.empty() ? "0" : digits;
}
}  // namespace

bool HomePhoneMatches(std::string_view home_phone, std::string_view entered) {
  return CanonicalDigits(home_phone) == CanonicalDigits(entered);
}

bool DropFilePhoneCheck(const std::string& home_phone,
                        const std::string& entered, ActivityLog& log) {
  if (!HomePhoneMatches(home_phone, entered)) {
    log.WriteLine("DOOR.SYS entry does NOT match phone number entered");
    return false;
  }
  log.WriteLine("DOOR.SYS......... check OK");
  return true;
}

std::string DashedNumber(std::string_view entered) {
  std::string e(entered);
  // Padding or cutting to ten characters keeps the substr calls below within the string.
  e.resize(10, ' ');
  return e.substr(0, 3) + "-" + e.substr(3, 3) + "-" + e.substr(6, 4);
}

bool VerifierLineRecords(std::string_view line, std::string_view dashed) {
  static constexpr std::string_view kPrefix = "- Entered phone number ";
  return line.size() >= kPrefix.size() + 12 && line.starts_with(kPrefix) &&
         line.substr(kPrefix.size(), 12) == dashed;
}

bool VerifierLogCheck(const std::string& path, const std::string& entered,
                      ActivityLog& log, const Environment& env) {
  if (!DosFileExists(path, env)) {
    log.WriteLine("KALIX0011.LOG file NOT FOUND");
    return false;
  }
  const std::string dashed = DashedNumber(entered);
  // Passing means reaching the end without a match, so an empty log passes.
  TextReader reader(ResolveDosName(path, env));
  while (auto line = reader.ReadLine()) {
    if (VerifierLineRecords(*line, dashed)) {
      log.WriteLine("KALIX001.LOG entry duplicates phone number entered");
      return false;
    }
  }
  log.WriteLine("KALIX001.LOG..... check OK");
  return true;
}

}  // namespace qorvetta
