// GTUSER.BBS: one line of blank-separated fields, read and never written:
//   <security letter> <first> <last> <ignored> <rate> <terminal> <last call>
//   <minutes left> <minutes limit> ... <logon hh:mm at the end>
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "platform/clock.h"
#include "platform/fault.h"

namespace qorvetta {

namespace {

// The security level for the line's first character.
Long SecurityForLetter(unsigned char c) {
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

// BASIC's INSTR(start, text, " "): the 1-based position of the first blank at
// or after `start`, 0 when there is none.
size_t BlankFrom(const std::string& text, size_t start) {
  if (start < 1 || start > text.size()) return 0;
  size_t found = text.find(' ', start - 1);
  return found == std::string::npos ? 0 : found + 1;
}

}  // namespace

void ReadGtuser(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines =
      ReadDropFileLines(c, host, DropFileKind::kGtuserBbs, kGtuserLocation, 1);
  const std::string& line = lines[0];
  auto malformed = [&]() {
    return Fault(kIllegalFunctionCall, c.DropFilePath,
                 "its line has too few fields for a GTUSER.BBS");
  };
  if (line.empty()) throw malformed();

  c.SecurityLevel = SecurityForLetter(static_cast<unsigned char>(line[0]));

  // p[1]..p[9]: the blanks that open fields 1 to 9, each searched from one
  // past the previous; the blank that ends field 6 from two past its start.
  std::array<size_t, 10> p{};
  p[1] = BlankFrom(line, 1);
  for (size_t k = 2; k <= 9; ++k) {
    p[k] = p[k - 1] == 0 ? 0 : BlankFrom(line, p[k - 1] + (k == 7 ? 2 : 1));
    if (p[k] == 0) throw malformed();
  }
  auto field = [&](size_t k) {
    return TrimBlanks(line.substr(p[k] - 1, p[k + 1] - p[k]));
  };

  c.FirstName = field(1);
  c.LastName = field(2);
  if (c.LastName == ";") c.LastName = " ";
  c.UserName = c.FirstName + " " + c.LastName;

  const std::string rate = field(4);
  if (size_t comma = rate.find(','); comma != std::string::npos) {
    c.PortRate = TrimLeadingBlanks(rate.substr(0, comma));
    c.BaudRate = TrimTrailingBlanks(rate.substr(comma + 1));
  } else {
    c.BaudRate = rate;
  }
  if (rate.find("LOCAL") != std::string::npos) {
    c.BaudRate = "LOCAL";
    c.LocalMode = true;
  }
  if (field(5) == "ANSI") c.Color = true;
  c.LastCallDate = field(6);

  SetLogonTime(c, line.size() > 5 ? line.substr(line.size() - 5) : line);
  // A call that began before midnight has been on for less than a day.
  const Long elapsed = MinutesSince(c.LogonMinute, MinuteOfDay(host.Now()));

  // Both numbers are brought into the field's range first, so that a huge
  // field or a malformed logon time cannot overflow the subtraction.
  auto clamp_to_int = [](Long v) {
    return std::clamp<Long>(v, std::numeric_limits<Int>::min(),
                            std::numeric_limits<Int>::max());
  };
  const Long minutes_left =
      clamp_to_int(std::min(LongValue(field(7)), LongValue(field(8))));
  c.MinutesLeft =
      static_cast<Int>(clamp_to_int(minutes_left - clamp_to_int(elapsed)));

  c.LocalDisplayOn = true;
  c.StartSecurityLevel = c.SecurityLevel;
}

}  // namespace qorvetta
