// SFDOORS.DAT: up to 33 lines.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "platform/clock.h"
#include "platform/dos_names.h"

namespace qorvetta {

namespace {

constexpr int kSfdoorsLines = 33;
// A shorter file comes back with lines up to the city.
constexpr int kSfdoorsLinesWritten = 32;

}  // namespace

void ReadSfdoors(CallerRecord& c, DropFileReaderHost& host) {
  c.DropFileKind = DropFileKind::kSfdoorsDat;
  c.LocalDisplayOn = true;
  c.LastCallDate = DateMmDdYy(host.Now());
  SetLogonTime(c, CurrentHhMm(host));
  c.TimesOn = 1;

  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kSfdoorsDat, kSfdoorsLocation, kSfdoorsLines);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsNumberLine(line(1)), c, "SFDOORS.DAT", kSfdoorsLocation);
  c.RecordNumber = IntValue(line(1));
  c.UserName = line(2);
  c.Password = line(3);
  c.FirstName = line(4);
  c.BaudRate = LongValue(line(5)) == 0 ? std::string("LOCAL") : line(5);
  c.ComPortNumber = IntValue(line(6));
  c.MinutesLeft = IntValue(line(7));
  if (UpperCase(line(10)) == "TRUE") {
    c.Ansi = true;
    c.Color = true;
  }
  c.SecurityLevel = LongValue(line(11));
  c.Uploads = LongValue(line(12));
  c.Downloads = LongValue(line(13));
  c.TimeAllowed = IntValue(line(14));
  // Seconds after midnight, shown as h:m without leading zeros (3725 gives
  // 1:2). LogonMinute keeps the reader's own minute.
  const Long logon_seconds = LongValue(line(15));
  c.LogonTime = NumberText(logon_seconds / 3600) + ":" +
                NumberText((logon_seconds % 3600) / 60);
  c.ErrorCorrected = UpperCase(line(21)) == "TRUE";
  c.NodeNumber = IntValue(line(24));
  c.FilesToday = LongValue(line(26));
  c.MaxDailyDownloadK = LongValue(line(27));
  c.DailyDownloadK = LongValue(line(28));
  c.UploadK = LongValue(line(29));
  c.DownloadK = LongValue(line(30));
  c.HomePhone = line(31);
  c.City = line(32);

  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own lines: the minutes left and the security level (the
// sysop's arrow keys).
void WriteSfdoors(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Number(7, c.MinutesLeftNow);
  out.Number(11, c.SecurityLevel);
  WriteDropFileLines(c, host, out, kSfdoorsLinesWritten);
}

}  // namespace qorvetta
