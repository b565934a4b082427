// qorvetta --register [DIR|FILE] COMMAND [NUMBER] [--json]: the register of
// used numbers in the sysop's hands, beside running nodes. It works on the
// QORUSED.DAT of the current directory, of DIR, or on FILE, and reads who
// verified each number from the QORUSED.LOG beside it:
//
//   list            every record with its position: the number and its line
//                   of the log, or blank, or what a damaged record holds
//   count           how many numbers, blank and damaged records
//   find NUMBER     the records that hold the number, with its log line
//   add NUMBER      appended as the door appends a verified number, with a
//                   line of the log naming the sysop
//   remove NUMBER   taken out as the door takes out a number whose
//                   Upgrade.bat did not start: each record blanked, the last
//                   cut off
//   check           whether the file is sound: a short last record,
//                   duplicates, bytes that are not digits or blanks, records
//                   not in the door's form
//
// A number may be written as a sysop writes it (555-123-4567, (555)
// 123-4567); it is matched and stored as its ten digits, as the door stores
// a typed one. Every read takes the register's shared lock and every change
// its exclusive lock, tried as the door tries it for at most 10 seconds, so
// neither sees the other's work half done; changes are made in place, one
// record in one write, as the door makes its own. The register and its log
// are opened as the door opens them: regular files reached without a link,
// never waited on. Text by default, one record a line; --json prints one
// JSON document for scripts.
#ifndef QORVETTA_DOOR_REGISTER_TOOL_H_
#define QORVETTA_DOOR_REGISTER_TOOL_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace qorvetta {

// The exit statuses, which --help and the manual page list.
enum RegisterToolStatus : int {
  kRegisterToolDone = 0,    // listed, counted, found, added, removed, sound
  kRegisterToolNo = 1,      // not found, already there, not there, not sound
  kRegisterToolUsage = 2,   // a wrong command line or number
  kRegisterToolFailed = 3,  // the register or its log cannot be read/written
  kRegisterToolLocked = 4,  // another process kept the register locked
};

// The number a sysop wrote, as the door stores a typed number: its ten
// digits. Blanks, '-', '.', '(' and ')' around and between them are dropped;
// anything else, or another count of digits, gives nothing.
std::optional<std::string> TypedNumber(std::string_view written);

// What the tool needs besides the files.
struct RegisterToolContext {
  Clock& clock;       // the time of a line of the log, the waits for the lock
  std::string sysop;  // who adds a number, for its line of the log
  std::chrono::milliseconds lock_limit;
};

// Runs the tool with the words after "--register": the answer in `out`,
// failures and notes in `err`. Returns the exit status.
[[gnu::cold]] int RegisterTool(const std::vector<std::string>& args,
                               const RegisterToolContext& context,
                               std::string& out, std::string& err);

// `qorvetta --register ...` on the real clock, as the real user, printing
// on standard output and standard error.
[[gnu::cold]] int RunRegisterTool(const std::vector<std::string>& args);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_REGISTER_TOOL_H_
