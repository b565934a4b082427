// The node's set-up: everything start-up takes from the command line, the
// environment and the files before it touches a screen or a line. One
// reading, without side effects, serves start-up (which applies it), main
// (which chooses the console from it) and the node check (which reports on
// it).
#ifndef QORVETTA_KIT_NODE_SET_UP_H_
#define QORVETTA_KIT_NODE_SET_UP_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_formats.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/fault.h"

namespace qorvetta {

// The command line as the door reads it: the program's arguments joined by
// blanks.
std::string JoinCommandLine(const std::vector<std::string>& args);

// The command line's switches.
struct CommandLineSwitches {
  std::string ConfigFileName;  // the first word, upper-cased
  bool Local = false;
  bool FossilMode = false;  // "/FD"
  int IrqNumber = 0;
};
CommandLineSwitches ParseCommandLine(const std::string& command_line,
                                     const Environment& env);

// The environment variables that configuration line 1 may name as %NAME%,
// in the order they are substituted.
inline constexpr std::array<std::string_view, 4> kLineOneVariables = {
    "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

// Configuration line 1's substitution of each of kLineOneVariables, written
// %NAME%, once, in order.
std::string SubstituteEnvironment(const std::string& line,
                                  const Environment& env);

// The descriptor that LINTEL_SOCKET names (digits only), else nothing.
std::optional<int> SocketFromEnvironment(const Environment& env);

// Where start-up goes no further, and why.
struct SetUpStop {
  enum class Reason {
    kNoConfigurationFile,  // none on the command line
    kFault,                // `fault`, at `location` unless it names its own
    kUnknownDropFileKind,  // line 1 names no format the door reads
    kMissingFile,          // a file the reader needs: `fault` (error 53)
    kReadFailure,          // the reader's own failure `message`, then the end
  };
  Reason reason;
  int location;  // the step in progress
  std::optional<Fault> fault;
  std::string message;
};

// A file a reader opened: its DOS name and the path that name resolves to.
struct FileLookup {
  std::string dos_name;
  std::string path;
};

struct NodeSetUp {
  CommandLineSwitches switches;
  std::string ConfigFilePath;  // switches.ConfigFileName resolved
  // The kit's four lines as read (fewer when the file ends first), and line
  // 1 trimmed, upper-cased and substituted.
  std::vector<std::string> KitLines;
  std::string DropFilePath;
  const DropFileFormat* Format = nullptr;  // the format line 1 names
  // The local caller, or the caller as the reader left the record.
  CallerRecord caller;
  std::vector<FileLookup> FilesRead;  // by the reader, in order
  // The drop file says the call is local, but the sysop named the line
  // ("/FD", LINTEL_SOCKET): the door runs on that line (not LocalMode).
  bool LineNamedOverLocal = false;
  // The lines after the kit's (and GTUSER.BBS's two), for the door's own:
  // they start after line LinesBeforeDoorLines of the file.
  int LinesBeforeDoorLines = 0;
  std::vector<std::string> DoorLines;
  std::optional<Fault> DoorLinesFault;  // what reading them stopped on
  std::optional<SetUpStop> Stop;
};

// Reads the node's set-up as start-up would, at time `now`. Never throws:
// what would stop start-up is in Stop.
NodeSetUp ReadNodeSetUp(const std::string& command_line, const Environment& env,
                        const LocalTime& now);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_NODE_SET_UP_H_
