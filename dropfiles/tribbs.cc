// TRIBBS.SYS: up to 18 lines, taken as read (untrimmed) into the record; the
// table trims where it compares.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"

namespace qorvetta {

namespace {

constexpr int kTribbsLines = 18;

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
  // Without a blank, FirstName is not assigned and keeps what the record already held. The line is
  // untrimmed, so "JOHN PUBLIC  " gives "JOHN", while a leading blank would give an empty first
  // name.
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
  // The comparison is with the untrimmed line, so only a bare "0" becomes LOCAL.
  c.BaudRate = line(13) == "0" ? std::string("LOCAL") : line(13);
  // BaudRate has to be set first: "14400" and "0" give a port rate of 14400, "0" and "0" give
  // LOCAL.
  c.PortRate = line(14) == "0" ? c.BaudRate : line(14);
  c.ErrorCorrected = IsYes(TrimBlanks(line(16)));
  c.DropBbsName = line(17);
  c.SysopName = TrimBlanks(line(18));
  // The name is already trimmed, so a blank found here lies between words. A one-word or empty
  // name leaves both sysop name parts as they were.
  if (size_t blank = c.SysopName.find(' '); blank != std::string::npos) {
    c.SysopFirstName = c.SysopName.substr(0, blank);
    c.SysopLastName = c.SysopName.substr(blank + 1);
  }

  c.LocalDisplayOn = true;
  SetLogonTime(c, CurrentHhMm(host));
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own lines: the security level (the sysop's arrow keys) and the
// minutes left.
void WriteTribbs(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Number(4, c.SecurityLevel);
  out.Number(7, c.MinutesLeftNow);
  WriteDropFileLines(c, host, out, kTribbsLines);
}

}  // namespace qorvetta
