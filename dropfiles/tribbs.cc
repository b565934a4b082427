// TRIBBS.SYS: up to 18 lines, kept as read (untrimmed) so that the text lines
// go back exactly as the BBS wrote them; the table trims where it compares.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"

namespace qorvetta {

namespace {

constexpr int kTribbsLines = 18;

// TriBBS writes "0" for a local call's rates.
std::string RateText(const std::string& rate) {
  return rate == "LOCAL" ? std::string("0") : rate;
}

}  // namespace

void ReadTribbs(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines =
      ReadDropFileLines(c, host, DropFileKind::kTribbsSys, kTribbsLocation,
                        kTribbsLines, LineTrim::kAsRead);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsNumberLine(line(1)), c, "TRIBBS.SYS", kTribbsLocation);
  c.RecordNumber = IntValue(line(1));
  c.UserName = line(2);
  if (size_t blank = c.UserName.find(' '); blank != std::string::npos) {
    c.FirstName = c.UserName.substr(0, blank);
  }
  c.Password = line(3);
  c.SecurityLevel = LongValue(line(4));
  c.ExpertMode = TrimBlanks(line(5));
  c.Ansi = IsYes(TrimBlanks(line(6)));
  c.MinutesLeft = IntValue(line(7));
  c.HomePhone = line(8);
  c.City = line(9);
  c.BirthDate = line(10);
  c.NodeNumber = IntValue(line(11));
  c.ComPortNumber = IntValue(line(12));
  c.BaudRate = line(13) == "0" ? std::string("LOCAL") : line(13);
  c.PortRate = line(14) == "0" ? c.BaudRate : line(14);
  c.ErrorCorrected = IsYes(TrimBlanks(line(16)));
  c.DropBbsName = line(17);
  c.SysopName = TrimBlanks(line(18));
  if (size_t blank = c.SysopName.find(' '); blank != std::string::npos) {
    c.SysopFirstName = c.SysopName.substr(0, blank);
    c.SysopLastName = c.SysopName.substr(blank + 1);
  }

  c.LocalDisplayOn = true;
  SetLogonTime(c, CurrentHhMm(host));
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.StartSecurityLevel = c.SecurityLevel;
  c.Held.lines = lines;
}

void WriteTribbs(const CallerRecord& c, DropFileWriterHost& host) {
  const std::vector<std::string> out = {
      NumberText(c.RecordNumber),
      c.UserName,
      c.Password,
      NumberText(c.SecurityLevel),
      c.ExpertMode,
      YesNo(c.Ansi),
      NumberText(c.MinutesLeftNow),
      c.HomePhone,
      c.City,
      c.BirthDate,
      NumberText(c.NodeNumber),
      NumberText(c.ComPortNumber),
      RateText(c.BaudRate),
      RateText(c.PortRate),
      LineAt(c.Held.lines, 15),
      YesNo(c.ErrorCorrected),
      c.DropBbsName,
      c.SysopName,
  };
  WriteDropFileLines(c, host, out);
}

}  // namespace qorvetta
