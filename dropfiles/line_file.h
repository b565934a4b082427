// The rules that every line-oriented drop file shares: how its lines are read
// into a table, how a line is turned into a field, and how the file is written
// back. The format units (door_sys.cc, dorinfo.cc, ...) hold only their tables.
#ifndef QORVETTA_DROPFILES_LINE_FILE_H_
#define QORVETTA_DROPFILES_LINE_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"
#include "platform/blanks.h"

namespace qorvetta {

enum class LineTrim { kTrimmed, kAsRead };

// Sets DropFileKind to `kind`, checks through the host that the file at
// `c.DropFilePath` exists (a missing file is Fault 53 at `location`), and
// returns exactly `line_count` lines: those the file has, up
// to the count, and empty texts after them. Lines are stripped of leading and
// trailing blanks unless `trim` is kAsRead. How the file's lines end is kept
// in `c.Held.line_end` for the writer.
std::vector<std::string> ReadDropFileLines(CallerRecord& c,
                                           DropFileReaderHost& host,
                                           DropFileKind kind, int location,
                                           int line_count,
                                           LineTrim trim = LineTrim::kTrimmed);

// Replaces the file at `c.DropFilePath` with `lines`, each ended as the lines
// of the file read were (CR LF when they had no end). The file is written
// whole to a temporary file and renamed over the old one; only the file that
// was read is replaced (ReplaceTextFile).
void WriteDropFileLines(const CallerRecord& c, DropFileWriterHost& host,
                        const std::vector<std::string>& lines);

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

// Line `number` (counting from 1) of `lines`, or "" when there is none.
std::string LineAt(const std::vector<std::string>& lines, int number);

// A number as written back: decimal digits, "-" when negative, no blank.
std::string NumberText(Long value);
// "Y" or "N".
std::string YesNo(bool flag);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_LINE_FILE_H_
