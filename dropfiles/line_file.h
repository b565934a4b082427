// The rules that every line-oriented drop file shares: how its lines are read
// into a table, how a line is turned into a field, and how the file is written
// back. The format units (door_sys.cc, dorinfo.cc, ...) hold only their tables.
#ifndef QORVETTA_DROPFILES_LINE_FILE_H_
#define QORVETTA_DROPFILES_LINE_FILE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"
#include "platform/blanks.h"

namespace qorvetta {

enum class LineTrim { kTrimmed, kAsRead };

// A number as written back: decimal digits, "-" when negative, no blank.
std::string NumberText(Long value);

// Sets DropFileKind to `kind`, checks through the host that the file at
// `c.DropFilePath` exists (a missing file is Fault 53 at `location`), and
// returns exactly `line_count` lines: those the file has, up
// to the count, and empty texts after them. Lines are stripped of leading and
// trailing blanks unless `trim` is kAsRead. The file as the BBS wrote it (each
// line untrimmed with its own end, and whatever follows the format's lines)
// is kept in `c.Held.text` for the writer.
std::vector<std::string> ReadDropFileLines(CallerRecord& c,
                                           DropFileReaderHost& host,
                                           DropFileKind kind, int location,
                                           int line_count,
                                           LineTrim trim = LineTrim::kTrimmed);

// The lines a text format's writer changes in the file that was read: only
// lines the door owns, each only where the record no longer holds what the
// line was read as, or where the file had no such line. Every other line is
// the BBS's and goes back as it wrote it.
class LineChanges {
 public:
  explicit LineChanges(const CallerRecord& c) : read_(c.Held.text) {}

  // A number line: `value` goes in, as `text(value)`, unless the line read
  // as that number (its leading number, as the readers take it).
  void Number(int number, Long value, std::string (*text)(Long) = NumberText);
  // A switch line, yes when it is "Y": "Y" or "N" goes in unless the line
  // read as `value`.
  void Flag(int number, bool value);

  // The new texts, by line number (from 1).
  const std::map<int, std::string>& lines() const { return lines_; }

 private:
  // Line `number` (from 1) as read and trimmed, as the readers take it;
  // nothing when the file had no such line.
  std::optional<std::string> Read(int number) const;

  const HeldText& read_;
  std::map<int, std::string> lines_;
};

// Replaces the file at `c.DropFilePath` with the file as read and `changes`
// put in, with at least `min_lines` lines (a line the file did not have is
// empty unless changed). Every line read keeps its own line end, and what
// followed the lines read follows them again; a line added ends as the
// file's first line did. The file is written whole to a temporary file and
// renamed over the old one; only the file that was read is replaced
// (ReplaceTextFile).
void WriteDropFileLines(const CallerRecord& c, DropFileWriterHost& host,
                        const LineChanges& changes, int min_lines);

// The file that was read as `dos_path` (see PassThrough::read_from); a path
// that was never read is a Fault.
const FileIdentity& FileReadAs(const CallerRecord& c,
                               const std::string& dos_path);

// What every BBS writes on the lines a reader checks before it trusts a
// file to be the drop file it should be (so that, say, 4 KB of random bytes
// named DOOR.SYS are refused, not read and rewritten): a port line is "COM"
// and a digit in any case ("COM1:", "COM0", "COM0:STDIO") or "LOCAL", or
// shorter than three characters (which PortNumber reports as error 5); a
// number line starts with a digit, or "-" and a digit. Blanks around either
// do not count.
bool IsPortLine(std::string_view line);
bool IsNumberLine(std::string_view line);

// Ends the run when `looks_right` is false: the file at c.DropFilePath is no
// `format` file (Fault 54, "Bad File Mode", at `location`), and nothing has
// been or will be written to it.
void RequireDropFile(bool looks_right, const CallerRecord& c,
                     std::string_view format, int location);

// Number conversions of a line: its leading number, rounded, held wide.
Long LongValue(std::string_view line);
Int IntValue(std::string_view line);

// True when the line is exactly "Y".
bool IsYes(std::string_view line);

// The number after the first three characters of a port text ("COM2:" gives
// 2). A text shorter than three characters is error 5 (a Fault naming
// `context`).
Int PortNumber(std::string_view port, const std::string& context);

// Hours in the first two characters times 60 plus minutes in the last two.
Int LogonMinuteOf(std::string_view logon_time);

// Sets LogonTime and LogonMinute from `logon_time`.
void SetLogonTime(CallerRecord& c, std::string logon_time);

// The current time of day as hh:mm.
std::string CurrentHhMm(DropFileReaderHost& host);

// "Y" or "N".
std::string YesNo(bool flag);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_LINE_FILE_H_
