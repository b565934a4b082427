#include "kit/charset_choice.h"

#include <chrono>
#include <optional>
#include <string>

#include "kit/waits.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "serial/caller_charset.h"

namespace qorvetta {

namespace {

// The pound sign in UTF-8: one narrow character to a UTF-8 terminal, two
// (CP437 "┬ú") to a PC one.
constexpr std::string_view kProbe = "\r\xc2\xa3\x1b[6n";
constexpr std::string_view kErase = "\r\x1b[K";
constexpr std::chrono::milliseconds kAnswerTimeout{1000};

// The column the terminal reports, or nothing by the time-out.
std::optional<int> ReportedColumn(Session& s) {
  s.line.com.TakeCursorReport();  // an earlier answer is not this one's
  s.line.com.ComSendString(kProbe);
  std::optional<CursorReport> report;
  DrainLine(s, kAnswerTimeout, [&] {
    report = s.line.com.TakeCursorReport();
    return report.has_value();
  });
  if (!report) return std::nullopt;
  return report->column;
}

}  // namespace

CharsetSetting CharsetSettingFrom(const Environment& env) {
  const std::string value = UpperCase(TrimBlanks(env.GetOr("LINTEL_CHARSET")));
  if (value == "UTF-8" || value == "UTF8") return CharsetSetting::kUtf8;
  if (value == "AUTO") return CharsetSetting::kAuto;
  return CharsetSetting::kCp437;
}

std::string_view DescribeCharsetSetting(CharsetSetting setting) {
  switch (setting) {
    case CharsetSetting::kUtf8:
      return "UTF-8";
    case CharsetSetting::kAuto:
      return "automatic (UTF-8 when the caller's terminal answers as one, "
             "else CP437)";
    case CharsetSetting::kCp437:
      break;
  }
  return "CP437";
}

void ChooseCallerCharset(Session& s) {
  switch (CharsetSettingFrom(s.env())) {
    case CharsetSetting::kCp437:
      s.line.com.set_charset(CallerCharset::kCp437);
      return;
    case CharsetSetting::kUtf8:
      s.line.com.set_charset(CallerCharset::kUtf8);
      return;
    case CharsetSetting::kAuto:
      break;
  }
  // The probe's bytes go out raw.
  s.line.com.set_charset(CallerCharset::kCp437);
  if (!s.line.com.is_open()) return;
  const std::optional<int> column = ReportedColumn(s);
  s.line.com.ComSendString(kErase);
  if (column == 2) s.line.com.set_charset(CallerCharset::kUtf8);
}

}  // namespace qorvetta
