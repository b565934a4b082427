// PCBOARD.DAT: PCBoard's text configuration, one value a line. The door uses
// three of its lines: 29 (the users file), 78 (the sysop flag's default) and
// 90 (record locking).
#include <string>
#include <vector>

#include "dropfiles/binary_codec.h"
#include "dropfiles/numbers.h"
#include "dropfiles/pcboard.h"
#include "platform/text_file.h"

namespace qorvetta {

namespace {

constexpr int kLinesRead = 119;
constexpr size_t kUsersFileLine = 29;
constexpr size_t kSysopFlagLine = 78;
constexpr size_t kRecordLockingLine = 90;

std::string WithoutLast(std::string_view text, size_t count) {
  return std::string(
      text.substr(0, text.size() > count ? text.size() - count : 0));
}

// Where PCBOARD.DAT is when PCBDAT does not say: beside PCBOARD.SYS, or
// beside USERS.SYS.
std::string DerivedPcbDatPath(const CallerRecord& c) {
  if (c.DropFileKind == DropFileKind::kUsersSys) {
    return WithoutLast(c.DropFilePath, 9) + "PCBOARD.DAT";
  }
  return WithoutLast(TrimBlanks(c.DropFilePath), 3) + "DAT";
}

}  // namespace

void ReadPcbDat(CallerRecord& c, DropFileReaderHost& host) {
  c.PcbDatPath = host.env().GetOr("PCBDAT");
  if (c.PcbDatPath.empty()) c.PcbDatPath = DerivedPcbDatPath(c);
  const std::vector<std::string> lines =
      ReadTextLines(host.Resolve(c.PcbDatPath), kLinesRead);
  auto line = [&lines](size_t number) -> std::string {
    return number <= lines.size() ? lines[number - 1] : std::string();
  };
  c.UsersFilePath = line(kUsersFileLine);
  if (c.SysopNextFlag.empty() && NumericValue(line(kSysopFlagLine)) == -1) {
    c.SysopNextFlag = "X";
  }
  c.RecordLocking = line(kRecordLockingLine) == "-1";
}

}  // namespace qorvetta
