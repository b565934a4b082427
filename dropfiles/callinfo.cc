// CALLINFO.BBS: up to 36 lines, the connect rate as a one-digit code.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "platform/dos_names.h"

namespace qorvetta {

namespace {

// Used for reading and for writing, so a shorter file comes back with empty lines up to this
// count.
constexpr int kCallinfoLines = 36;

struct SpeedCode {
  std::string_view code;
  std::string_view rate;
};

// Code 5 yields the word LOCAL instead of a speed, and ReadCallinfo compares the result with that
// word to switch on local mode.
constexpr std::array<SpeedCode, 6> kSpeedCodes{{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

// A code of the table gives its rate; any other text is the rate itself.
std::string RateForCode(const std::string& code) {
  for (const SpeedCode& s : kSpeedCodes) {
    if (s.code == code) return std::string(s.rate);
  }
  return code;
}

void MakeLocal(CallerRecord& c) {
  c.BaudRate = "LOCAL";
  c.LocalMode = true;
}

}  // namespace

void ReadCallinfo(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kCallinfoBbs, kCallinfoLocation, kCallinfoLines);
  auto line = [&](int n) -> const std::string& {
    // Line numbers count from 1 and the index is unchecked, so n must lie within the vector
    // returned above.
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsPortLine(line(29)) || UpperCase(line(28)) == "LOCAL", c,
                  "CALLINFO.BBS", kCallinfoLocation);
  c.UserName = line(1);
  c.BaudRate = RateForCode(line(2));
  if (c.BaudRate == "LOCAL") c.LocalMode = true;
  c.City = line(3);
  c.SecurityLevel = LongValue(line(4));
  c.MinutesLeft = IntValue(line(5));
  c.GraphicsMode = line(6);
  c.Color = line(6) == "COLOR";
  c.Password = line(7);
  c.RecordNumber = IntValue(line(8));
  c.MinutesUsed = IntValue(line(9));
  SetLogonTime(c, TrimBlanks(line(11).substr(0, 5)));
  c.Conferences = line(12);
  c.FilesToday = LongValue(line(13));
  c.MaxDailyDownloadK = LongValue(line(14));
  c.DailyDownloadK = LongValue(line(15));
  c.HomePhone = line(17);
  // "03/15/96 21:30" gives 03-15-96.
  c.LastCallDate = line(18).substr(0, 8);
  std::replace(c.LastCallDate.begin(), c.LastCallDate.end(), '/', '-');
  c.ExpertMode = line(19);
  c.DefaultProtocol = line(20);
  c.LastScanDate = line(21);
  c.TimesOn = IntValue(line(22));
  c.PageLength = IntValue(line(23));
  c.Uploads = LongValue(line(25));
  c.Downloads = LongValue(line(26));
  if (UpperCase(line(28)) == "LOCAL") MakeLocal(c);
  c.ComPort = line(29);
  c.ComPortNumber = PortNumber(c.ComPort, c.DropFilePath);
  // COM16: falls outside the range, so the port becomes 0 and the call local.
  if (c.ComPortNumber < 1 || c.ComPortNumber > 15) {
    c.ComPortNumber = 0;
    MakeLocal(c);
  }
  c.BirthDate = line(30);
  c.PortRate = line(31);
  if (line(33).find("MNP") != std::string::npos) c.ErrorCorrected = true;
  c.NodeNumber = 1;
  // An absent node line keeps node 1, and a number below 1 is raised to it: "0" gives 1, "12"
  // gives 12.
  if (!line(35).empty()) c.NodeNumber = std::max<Int>(IntValue(line(35)), 1);

  c.LocalDisplayOn = true;
  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own lines: the security level (the sysop's arrow keys), the
// minutes left and the minutes used.
void WriteCallinfo(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Number(4, c.SecurityLevel);
  out.Number(5, c.MinutesLeftNow);
  out.Number(9, c.MinutesUsed);
  WriteDropFileLines(c, host, out, kCallinfoLines);
}

}  // namespace qorvetta
