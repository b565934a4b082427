/*
 * Reads a drop file's lines for the format readers and later rebuilds the file with only the
 * changed lines replaced. Reading stores the lines as they stood, their line ends, the unread rest
 * and the file's identity in the caller record's Held. At the door's end a writer collects its new
 * values in LineChanges, which compares them with the held lines, and WriteDropFileLines merges
 * the two. A write therefore needs an earlier read of the same path. The remaining functions are
 * the checks and conversions that the formats share.
 */
#include "dropfiles/line_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "dropfiles/numbers.h"
#include "platform/clock.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/text_file.h"

namespace qorvetta {

// Returns exactly `line_count` lines, with empty ones standing in for those a short file lacks, so
// a reader may index them without checking: an empty file read for one line gives one empty
// string.
std::vector<std::string> ReadDropFileLines(CallerRecord& c,
                                           DropFileReaderHost& host,
                                           DropFileKind kind, int location,
                                           int line_count, LineTrim trim) {
  c.DropFileKind = kind;
  host.CheckSystemFile(c.DropFilePath, location);
  // A drop file is written back, so it is read only through a trusted link.
  TextReader reader(host.Resolve(c.DropFilePath), LinkRule::kTrustedOnly);
  // Kept under the DOS name rather than the resolved one, because FileReadAs looks it up by that
  // name.
  c.Held.read_from[c.DropFilePath] = reader.identity();
  HeldText& held = c.Held.text;
  // Each call starts the held text over, so it describes the file read last, while `read_from`
  // gathers an identity for each path.
  held = HeldText();
  std::vector<std::string> lines;
  while (static_cast<int>(lines.size()) < line_count) {
    std::optional<std::string> line = reader.ReadLine();
    if (!line) break;
    held.lines.push_back({*line, reader.last_line_end()});
    lines.push_back(*std::move(line));
  }
  // Must follow the loop: it takes what lies beyond the lines asked for, which the write-back
  // appends unchanged.
  held.rest = reader.ReadRest();
  if (!reader.line_end().empty()) held.line_end = reader.line_end();
  if (trim == LineTrim::kTrimmed) {
    // Trims the returned copies only; the held lines keep their blanks for the write-back.
    for (std::string& line : lines) line = TrimBlanks(line);
  }
  lines.resize(static_cast<size_t>(line_count));
  return lines;
}

// `number` counts from 1. Nothing means that the file had no such line, which differs from a line
// that is there but empty.
std::optional<std::string> LineChanges::Read(int number) const {
  if (number < 1 || static_cast<size_t>(number) > read_.lines.size()) {
    return std::nullopt;
  }
  return TrimBlanks(read_.lines[static_cast<size_t>(number) - 1].text);
}

// A line that already reads as `value` is not recorded as a change and so keeps its own spelling;
// a line the file lacked is always recorded.
void LineChanges::Number(int number, Long value, std::string (*text)(Long)) {
  const std::optional<std::string> read = Read(number);
  if (!read || LongValue(*read) != value) lines_[number] = text(value);
}

// Anything but "Y" reads as no, so a blank line stays blank for false and becomes "Y" for true.
void LineChanges::Flag(int number, bool value) {
  const std::optional<std::string> read = Read(number);
  if (!read || IsYes(*read) != value) lines_[number] = YesNo(value);
}

void WriteDropFileLines(const CallerRecord& c, DropFileWriterHost& host,
                        const LineChanges& changes, int min_lines) {
  const HeldText& read = c.Held.text;
  size_t count = std::max(read.lines.size(), static_cast<size_t>(min_lines));
  if (!changes.lines().empty()) {
    count =
        std::max(count, static_cast<size_t>(changes.lines().rbegin()->first));
  }
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    const auto changed = changes.lines().find(static_cast<int>(i) + 1);
    const HeldLine* as_read = i < read.lines.size() ? &read.lines[i] : nullptr;
    if (changed != changes.lines().end()) {
      bytes += changed->second;
    } else if (as_read) {
      bytes += as_read->text;
    }
    // A last line that had no end gets one when a line follows it.
    const bool last = i + 1 == count;
    // A line keeps its own end, and a last line read without one stays without. Lines added past
    // those read get the file's usual end.
    bytes += as_read && (last || !as_read->end.empty()) ? as_read->end
                                                        : read.line_end;
  }
  bytes += read.rest;
  // FileReadAs is evaluated before the call, so a path that was not read at start-up faults before
  // the file is replaced.
  ReplaceTextFile(host.Resolve(c.DropFilePath), bytes,
                  FileReadAs(c, c.DropFilePath));
}

// The reference points into the record's own map, so it must not outlive `c`.
const FileIdentity& FileReadAs(const CallerRecord& c,
                               const std::string& dos_path) {
  auto found = c.Held.read_from.find(dos_path);
  if (found == c.Held.read_from.end()) {
    throw Fault(kIllegalFunctionCall, dos_path, "it was not read at start-up");
  }
  return found->second;
}

// Case and outer blanks do not matter: "com1:" passes, while "COM" alone fails for want of a
// digit. Text under three characters passes here, though PortNumber faults on it.
bool IsPortLine(std::string_view line) {
  const std::string text = UpperCase(TrimBlanks(line));
  if (text == "LOCAL" || text.size() < 3) return true;
  return text.size() > 3 && text.starts_with("COM") && text[3] >= '0' &&
         text[3] <= '9';
}

// Only the first character after an optional minus is tested, so "12abc" passes and "+5" does not.
bool IsNumberLine(std::string_view line) {
  const std::string trimmed = TrimBlanks(line);
  std::string_view text = trimmed;
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

namespace {

// What each format's check found wrong, for the fault's reason.
std::string_view CheckedLine(std::string_view format) {
  // The names must match the `format` given to RequireDropFile letter for letter; any other gets
  // the general reason below.
  static constexpr std::pair<std::string_view, std::string_view> kLines[] = {
      {"DOOR.SYS", "line 1 is no port (COM1:, COM0:STDIO, ...)"},
      {"DORINFOx.DEF", "line 4 is no port (COM1:, ...)"},
      {"CALLINFO.BBS", "line 29 is no port (COM1:, ...)"},
      {"SFDOORS.DAT", "line 1 is no record number"},
      {"TRIBBS.SYS", "line 1 is no record number"},
      {"DOOR32.SYS", "line 1 is no comm type (0, 1 or 2)"},
      {"PCBOARD.SYS", "its first bytes are not PCBoard's switches"},
  };
  for (const auto& [name, line] : kLines) {
    if (name == format) return line;
  }
  return "it is not in that format";
}

}  // namespace

void RequireDropFile(bool looks_right, const CallerRecord& c,
                     std::string_view format, int location) {
  if (looks_right) return;
  throw Fault(kBadFileMode, c.DropFilePath,
              "not a " + std::string(format) +
                  " file: " + std::string(CheckedLine(format)),
              location);
}

Long LongValue(std::string_view line) { return NumericValue(line); }

Int IntValue(std::string_view line) { return NumericValue32(line); }

// An exact comparison, so the line must be trimmed beforehand: "Y " is not a yes.
bool IsYes(std::string_view line) { return line == "Y"; }

// Skips three characters without checking that they are "COM"; "COM1:" leaves "1:" to be
// converted.
Int PortNumber(std::string_view port, const std::string& context) {
  if (port.size() < 3) {
    throw Fault(kIllegalFunctionCall, context,
                "the port \"" + std::string(port) +
                    "\" is too short to name one (COM1:)");
  }
  return NumericValue32(port.substr(3));
}

// Takes the first two characters as hours and the last two as minutes, whatever lies between:
// "13:55" gives 13 * 60 + 55 = 835. The size test keeps `size() - 2` from wrapping round on
// shorter text. Nothing is checked for range.
Int LogonMinuteOf(std::string_view logon_time) {
  std::string_view hours = logon_time.substr(0, 2);
  std::string_view minutes = logon_time.size() > 2
                                 ? logon_time.substr(logon_time.size() - 2)
                                 : logon_time;
  return static_cast<Int>(NumericValue(hours) * 60 + NumericValue(minutes));
}

void SetLogonTime(CallerRecord& c, std::string logon_time) {
  // Worked out before the text is moved from on the next line.
  c.LogonMinute = LogonMinuteOf(logon_time);
  c.LogonTime = std::move(logon_time);
}

std::string CurrentHhMm(DropFileReaderHost& host) {
  return ClockHhMm(host.Now());
}

std::string NumberText(Long value) { return DecimalText(value); }

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace qorvetta
