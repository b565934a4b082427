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

constexpr int kCallinfoLines = 36;

struct SpeedCode {
  std::string_view code;
  std::string_view rate;
};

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

std::string CodeForRate(const std::string& rate) {
  for (const SpeedCode& s : kSpeedCodes) {
    if (s.rate == rate) return std::string(s.code);
  }
  return rate;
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
  if (c.ComPortNumber < 1 || c.ComPortNumber > 15) {
    c.ComPortNumber = 0;
    MakeLocal(c);
  }
  c.BirthDate = line(30);
  c.PortRate = line(31);
  if (line(33).find("MNP") != std::string::npos) c.ErrorCorrected = true;
  c.NodeNumber = 1;
  if (!line(35).empty()) c.NodeNumber = std::max<Int>(IntValue(line(35)), 1);

  c.LocalDisplayOn = true;
  c.StartSecurityLevel = c.SecurityLevel;
  c.Held.lines = lines;
}

void WriteCallinfo(const CallerRecord& c, DropFileWriterHost& host) {
  const std::vector<std::string>& held = c.Held.lines;
  const std::vector<std::string> out = {
      c.UserName,
      CodeForRate(c.BaudRate),
      c.City,
      NumberText(c.SecurityLevel),
      NumberText(c.MinutesLeftNow),
      c.GraphicsMode,
      c.Password,
      NumberText(c.RecordNumber),
      NumberText(c.MinutesUsed),
      LineAt(held, 10),
      LineAt(held, 11),
      c.Conferences,
      NumberText(c.FilesToday),
      NumberText(c.MaxDailyDownloadK),
      NumberText(c.DailyDownloadK),
      NumberText(LongValue(LineAt(held, 16))),
      c.HomePhone,
      LineAt(held, 18),
      c.ExpertMode,
      c.DefaultProtocol,
      c.LastScanDate,
      NumberText(c.TimesOn),
      NumberText(c.PageLength),
      LineAt(held, 24),
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      LineAt(held, 27),
      LineAt(held, 28),
      c.ComPort,
      c.BirthDate,
      c.PortRate,
      LineAt(held, 32),
      LineAt(held, 33),
      LineAt(held, 34),
      NumberText(c.NodeNumber),
      LineAt(held, 36),
  };
  WriteDropFileLines(c, host, out);
}

}  // namespace qorvetta
