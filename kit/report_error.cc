#include "kit/report_error.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/door_line.h"
#include "kit/font8x8.h"
#include "kit/waits.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/text_file.h"
#include "platform/visible_text.h"

namespace qorvetta {

namespace {

struct ErrorEntry {
  int number;
  std::string_view text;
};

// The size must match the list: a larger one would add entries with number 0 and an empty text,
// which ErrorText(0) would then find. The order is free, as the search is linear.
constexpr std::array<ErrorEntry, 31> kErrorTable{{
    {1, "NEXT without FOR"},      {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},  {4, "Out of DATA"},
    {5, "Illegal Function Call"}, {6, "Overflow"},
    {7, "Out of Memory"},         {9, "Subscript out of range"},
    {10, "Duplicate Definition"}, {11, "Division by Zero"},
    {13, "Type Mismatch"},        {14, "Out of String Space"},
    {24, "Device Timeout"},       {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},   {30, "WEND without WHILE"},
    {50, "FIELD overflow"},       {52, "Bad File Number"},
    {53, "File not found"},       {54, "Bad File Mode"},
    {55, "File already OPEN"},    {57, "Device I/O Error"},
    {58, "File Already Exists"},  {61, "Disk Full"},
    {62, "Input Past End"},       {63, "Bad record number"},
    {64, "Bad file name"},        {68, "Device unavailable"},
    {70, "Permission denied"},    {75, "Path/File access error"},
    {76, "Path not found"},
}};

// A number as BASIC prints it: a blank (or the minus sign) before the digits
// and a blank after them.
std::string PrintedNumber(int value) {
  // Widened first because the lowest int has no positive counterpart in an int. 53 gives " 53 "
  // and -1 gives "-1 ".
  const int64_t wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(std::llabs(wide)) + " ";
}

// The line under a LINTEL.ERR line that says the fault's cause: indented,
// the cause's control characters shown as visible text.
std::string CauseLine(std::string_view cause) {
  return "    " + VisibleText(cause);
}

// Six letters of eight columns fill columns 20 to 67 and rows 8 to 15, clear of the message on row
// 20.
constexpr int kBannerRow = 8;
constexpr int kBannerColumn = 20;
constexpr int kBannerAttribute = 0xCF;  // blinking bright white on red

}  // namespace

std::string_view ErrorText(int error_number) {
  for (const ErrorEntry& entry : kErrorTable) {
    if (entry.number == error_number) return entry.text;
  }
  return "Undefined error";
}

std::string ErrorLogLine(int error_number, int location, const LocalTime& t) {
  return "Lintel: ERROR # " + PrintedNumber(error_number) + " in Line" +
         PrintedNumber(location) + " ON " + DateMmDdYyyy(t) + " AT " +
         ClockHhMmSs(t);
}

void ClearLocalScreen(Session& s) {
  s.screens.local.SetColour(7, 0);
  s.screens.local.ClearWindow();
}

void ShowErrorBanner(Session& s) {
  ErrorBanner(s, "ERROR!", "#", kBannerRow, kBannerColumn, kBannerAttribute);
}

void ReportError(Session& s, int error_number, int location,
                 std::string_view cause) {
  const std::string_view text = ErrorText(error_number);
  ClearLocalScreen(s);
  s.screens.local.Bell();
  ShowErrorBanner(s);
  s.screens.local.SetCursor(20, 20);
  s.screens.local.SetColour(28, 0);
  s.screens.local.TeletypeText(text);
  s.screens.local.SetColour(15, 0);
  s.screens.local.TeletypeText("  Aborting.......\r\n");
  DelayOrLocalKey(s, 2);
  std::vector<std::string> lines = {
      ErrorLogLine(error_number, location, s.Now())};
  if (!cause.empty()) lines.push_back(CauseLine(cause));
  try {
    TextAppender log(ResolveDosName(kErrorLogName, s.env()));
    log.WriteLines(lines);
    log.Close();
  } catch (Fault& fault) {
    // LINTEL.ERR cannot take the report (a directory the door may not
    // write, a full disk): it goes to the system log, and to standard error
    // unless that is the caller's line, with why LINTEL.ERR did not take it.
    fault.SetDoing("writing the error log");
    lines.push_back(CauseLine(fault.Cause()));
    for (const std::string& line : lines) s.system_log().Error(line);
    if (StandardErrorOffTheLine(s) >= 0) {
      for (const std::string& line : lines) s.UnloggedReport += line + "\n";
    }
  }
  s.ConfigFile.reset();
  s.line.com.ComClose();  // nothing more goes to the caller
  throw ProgramEnd();
}

void ErrorBanner(Session& s, std::string_view text, std::string_view fill,
                 int row, int column, int attribute) {
  const Cell ink{static_cast<uint8_t>(fill.empty() ? 219 : fill[0]),
                 static_cast<uint8_t>(attribute)};
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph8x8& glyph = FontGlyph(static_cast<unsigned char>(text[i]));
    const int64_t left = column + 8 * static_cast<int64_t>(i);
    if (left > LocalScreen::kColumns) break;  // the rest is off the screen
    for (int r = 0; r < 8; ++r) {
      const int64_t y = int64_t{row} + r;
      if (y < 1 || y > LocalScreen::kRows) continue;
      for (int b = 0; b < 8; ++b) {
        const int64_t x = left + b;
        if (x < 1 || x > LocalScreen::kColumns) continue;
        if (glyph[static_cast<size_t>(r)] & (0x80 >> b)) {
          s.screens.local.PutCell(static_cast<int>(y), static_cast<int>(x),
                                  ink);
        }
      }
    }
  }
}

}  // namespace qorvetta
