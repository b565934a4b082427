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
  // The DOOR.SYS lines stay in Held.lines; these are USERINFO.DAT's own.
  c.Held.extra_lines = lines;
}

void WriteUserinfo(const CallerRecord& c, DropFileWriterHost& host) {
  const std::vector<std::string>& held = c.Held.extra_lines;
  auto held_number = [&](int n) {
    return NumberText(LongValue(LineAt(held, n)));
  };
  const std::vector<std::string> out = {
      c.UserName,
      c.BaudRate,
      LineAt(held, 3),
      c.AnsiCapable,
      YesNo(c.ErrorCorrected),
      LineAt(held, 6),
      LineAt(held, 7),
      NumberText(c.MinutesLeftNow),
      LineAt(held, 9),
      held_number(10),
      held_number(11),
      LineAt(held, 12),
      held_number(13),
      LineAt(held, 14),
      c.Alias,
      LineAt(held, 16),
      held_number(17),
      held_number(18),
      TrimBlanks(c.LastScanDate),
  };
  WriteDropFileLines(c, host, out);
}

}  // namespace qorvetta
