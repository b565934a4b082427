// DOOR.SYS: 52 lines, the most complete of the text formats.
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "platform/dos_names.h"

namespace qorvetta {

namespace {

constexpr int kDoorSysLines = 52;
// A shorter file comes back with lines up to the birth date.
constexpr int kDoorSysLinesWritten = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits, a separator, two digits, a separator and a year of two or four
// digits: 12/01/95, 12-01-95, 12/01/1995.
bool IsDoorSysDate(std::string_view line) {
  if (line.size() != 8 && line.size() != 10) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    if ((i == 2 || i == 5) == IsDigit(line[i])) return false;
  }
  return true;
}

// Line 17, MM/DD/YY, as MM-DD-YY: characters 1-2, 4-5 and the last two.
// Only a date is converted: a BBS writes "Never." for a first call, and any
// text that is not a date goes back as it was read.
std::string DoorSysDate(const std::string& line) {
  if (!IsDoorSysDate(line)) return line;
  return line.substr(0, 2) + "-" + line.substr(3, 2) + "-" +
         line.substr(line.size() - 2);
}

// Line 1 as a Linux BBS writes it for a native door: "COM0:STDIO" (the line
// is standard input and output) or "COM0:SOCKETn" (the line is the inherited
// socket descriptor n). Any other text is a port.
bool ReadLineMarker(const std::string& line, CallerRecord& c) {
  const std::string upper = UpperCase(line);
  if (upper == "COM0:STDIO") {
    c.Line = LineKind::kStdio;
    return true;
  }
  constexpr std::string_view kSocket = "COM0:SOCKET";
  if (!upper.starts_with(kSocket)) return false;
  const std::string digits = upper.substr(kSocket.size());
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  c.Line = LineKind::kSocket;
  c.LineSocket = std::stoi(digits);
  return true;
}

}  // namespace

void ReadDoorSys(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kDoorSys, kDoorSysLocation, kDoorSysLines);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsPortLine(line(1)), c, "DOOR.SYS", kDoorSysLocation);
  c.ComPort = line(1);
  c.BaudRateText = line(2);
  c.BaudRate = line(2);
  if (UpperCase(line(1)) == "LOCAL") c.ComPort = "COM0:";
  c.Line = LineKind::kPort;
  c.LineSocket = -1;
  const bool marker = ReadLineMarker(line(1), c);
  // A marker is not local mode, though its port is 0: port 1 lets the line
  // be opened the other way. Line 1 is written back as read.
  c.ComPortNumber = marker ? 1 : PortNumber(c.ComPort, c.DropFilePath);
  if (c.ComPortNumber < 1 || c.ComPortNumber > 15) {
    c.ComPortNumber = 0;
    c.LocalMode = true;
    c.BaudRate = "LOCAL";
  }

  c.DataBits = IntValue(line(3));
  c.NodeNumber = IntValue(line(4));
  c.PortRate = line(5);
  c.LocalDisplayOn = IsYes(line(6));
  c.PrinterOn = IsYes(line(7));
  c.PageBell = IsYes(line(8));
  c.CallerAlarm = IsYes(line(9));
  c.UserName = line(10);
  c.City = line(11);
  c.HomePhone = line(12);
  c.DataPhone = line(13);
  c.Password = line(14);
  c.SecurityLevel = LongValue(line(15));
  c.TimesOn = IntValue(line(16));
  c.LastCallDate = DoorSysDate(line(17));
  c.SecondsLeft = line(18);
  c.MinutesLeft = IntValue(line(19));
  c.GraphicsMode = UpperCase(line(20));
  const std::string graphics = TrimBlanks(c.GraphicsMode);
  c.Color = graphics == "GR" || graphics == "RIP";
  c.PageLength = IntValue(line(21));
  c.ExpertMode = line(22);
  c.Conferences = line(23);
  c.ConferenceExited = line(24);
  c.ExpirationDate = line(25);
  c.RecordNumber = IntValue(line(26));
  c.DefaultProtocol = line(27);
  c.Uploads = LongValue(line(28));
  c.Downloads = LongValue(line(29));
  c.DailyDownloadK = LongValue(line(30));
  c.MaxDailyDownloadK = LongValue(line(31));
  c.BirthDate = line(32);
  c.MainPath = line(33);
  c.GenPath = line(34);
  c.DropSysopName = line(35);
  c.Alias = line(36);
  c.EventTime = line(37);
  c.ErrorCorrected = IsYes(line(38));
  c.AnsiCapable = line(39);
  c.RecordLocking = IsYes(line(40));
  c.DefaultColor = IntValue(line(41));
  c.TimeCredits = IntValue(line(42));
  c.LastScanDate = line(43);
  SetLogonTime(c, line(44));
  c.LastCallTime = line(45);
  c.MaxDailyFiles = LongValue(line(46));
  c.FilesToday = LongValue(line(47));
  c.UploadK = LongValue(line(48));
  c.DownloadK = LongValue(line(49));
  c.Comment = line(50);
  c.DoorsOpened = IntValue(line(51));
  c.MessagesLeft = LongValue(line(52));

  if (c.LogonTime.empty()) SetLogonTime(c, CurrentHhMm(host));
  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own lines: the four switches the sysop's keys turn (F9, F3,
// F4, F7), the security level the arrow keys change, and the minutes left.
void WriteDoorSys(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Flag(6, c.LocalDisplayOn);
  out.Flag(7, c.PrinterOn);
  out.Flag(8, c.PageBell);
  out.Flag(9, c.CallerAlarm);
  out.Number(15, c.SecurityLevel);
  out.Number(19, c.MinutesLeftNow);
  WriteDropFileLines(c, host, out, kDoorSysLinesWritten);
}

}  // namespace qorvetta
