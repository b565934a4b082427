// DORINFOx.DEF: 13 lines, x being the node.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"

namespace qorvetta {

namespace {

constexpr int kDorinfoLines = 13;
// A shorter file comes back with lines up to the minutes left.
constexpr int kDorinfoLinesWritten = 12;

// The node is the x of DORINFOx.DEF: the eighth of the path's last twelve
// characters. Anything but a digit there (DORINFOA.DEF) gives node 1.
Int NodeFromName(const std::string& path) {
  std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  Int node = last12.size() >= 8 ? IntValue(last12.substr(7, 1)) : 0;
  return node < 1 ? 1 : node;
}

// Lines 11 and 12 carry BASIC's sign position: a blank before a number that
// is 0 or more.
std::string SignedNumberText(Long value) {
  return (value >= 0 ? " " : "") + NumberText(value);
}

}  // namespace

void ReadDorinfo(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kDorinfoDef, kDorinfoLocation, kDorinfoLines);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsPortLine(line(4)), c, "DORINFOx.DEF", kDorinfoLocation);
  c.ComPort = line(4);
  // "2400 BAUD,N,8,1": the rate is the text before the first blank.
  if (size_t blank = line(5).find(' '); blank != std::string::npos) {
    c.BaudRate = line(5).substr(0, blank);
  }
  c.DropBbsName = line(1);
  c.DropSysopFirstName = line(2);
  c.DropSysopLastName = line(3);
  c.FirstName = line(7);
  c.LastName = line(8);
  c.UserName = c.FirstName + " " + c.LastName;
  c.City = line(9);
  c.GraphicsMode = line(10);
  c.Color = line(10) != "0";
  c.SecurityLevel = LongValue(line(11));
  c.MinutesLeft = IntValue(line(12));

  c.ComPortNumber = PortNumber(c.ComPort, c.DropFilePath);
  if (c.ComPortNumber >= 1 && c.ComPortNumber <= 15) {
    c.LocalMode = false;
  } else {
    c.LocalMode = true;
    c.ComPortNumber = 0;
    c.BaudRate = "LOCAL";
  }
  c.NodeNumber = NodeFromName(c.DropFilePath);
  c.LocalDisplayOn = true;
  c.PortRate = c.BaudRate;
  SetLogonTime(c, CurrentHhMm(host));
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own lines: the security level (the sysop's arrow keys) and the
// minutes left.
void WriteDorinfo(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Number(11, c.SecurityLevel, SignedNumberText);
  out.Number(12, c.MinutesLeftNow, SignedNumberText);
  WriteDropFileLines(c, host, out, kDorinfoLinesWritten);
}

}  // namespace qorvetta
