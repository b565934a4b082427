// USERINFO.DAT: 19 lines beside a DOOR.SYS. DoorStart reads that DOOR.SYS
// first; this reader then replaces the fields USERINFO.DAT carries. Only
// USERINFO.DAT is written back.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"

namespace qorvetta {

namespace {

constexpr int kUserinfoLines = 19;

}  // namespace

void ReadUserinfo(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kUserinfoDat, kUserinfoLocation, kUserinfoLines);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  c.UserName = line(1);
  c.BaudRate = line(2);
  c.AnsiCapable = line(4);
  c.ErrorCorrected = IsYes(line(5));
  SetLogonTime(c, TrimBlanks(line(6).substr(0, 5)));
  c.MinutesLeft = IntValue(line(8));
  c.Alias = line(15);
  c.LastScanDate = line(19);

  c.StartSecurityLevel = c.SecurityLevel;
}

// The door's own line: the minutes left (USERINFO.DAT carries no security
// level or switch).
void WriteUserinfo(const CallerRecord& c, DropFileWriterHost& host) {
  LineChanges out(c);
  out.Number(8, c.MinutesLeftNow);
  WriteDropFileLines(c, host, out, kUserinfoLines);
}

}  // namespace qorvetta
