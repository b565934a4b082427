#include "door/node_check.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/open_console.h"
#include "console/socket_console.h"
#include "door/activity_log.h"
#include "door/door_config.h"
#include "door/node_files.h"
#include "dropfiles/drop_file_formats.h"
#include "kit/charset_choice.h"
#include "kit/config_lines.h"
#include "kit/node_set_up.h"
#include "kit/report_error.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/file_probe.h"
#include "platform/print_text.h"
#include "platform/terminal_size.h"
#include "serial/line_probe.h"
#include "serial/tty_port.h"

namespace qorvetta {

namespace {

// Collects the report's lines and the problems found on the way.
class Report {
 public:
  explicit Report(std::string& out) : out_(out) {}

  void Title(std::string_view text) { Add({text, "\n"}); }
  void Heading(std::string_view text) { Add({"\n", text, "\n"}); }
  void Line(std::string_view text) { Add({"  ", text, "\n"}); }
  void Problem(std::string text) {
    Add({"  PROBLEM: ", text, "\n"});
    problems_.push_back(std::move(text));
  }
  // What the door gets past, but a sysop should put right.
  void Warning(std::string text) {
    Add({"  WARNING: ", text, "\n"});
    warnings_.push_back(std::move(text));
  }
  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  void Add(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out_ += part;
  }

  std::string& out_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Why a resolved path names nothing: the first component missing on disk.
std::string WhereResolutionStops(const std::string& resolved) {
  std::string prefix = resolved.starts_with('/') ? "/" : "";
  size_t pos = resolved.starts_with('/') ? 1 : 0;
  while (pos <= resolved.size()) {
    size_t end = resolved.find('/', pos);
    if (end == std::string::npos) end = resolved.size();
    const std::string component = resolved.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    const std::string dir = prefix.empty() ? "." : prefix;
    const std::string next =
        prefix.empty()
            ? component
            : (prefix.ends_with('/') ? prefix : prefix + "/") + component;
    if (NameKind(next) == FileKind::kMissing) {
      return "nothing in " + dir + " matches " + Quoted(component);
    }
    prefix = next;
  }
  return "it is not a regular file";
}

// Where a DOS name leads, shown on one line. Adds a problem for a drive
// letter whose directory variable is unset and, when `required`, for a name
// that resolves to no file. Returns the resolved path when the file exists.
std::optional<std::string> ExaminePath(Report& r, const std::string& what,
                                       const std::string& dos_name,
                                       const Environment& env, bool required) {
  if (dos_name.size() >= 2 && IsLetter(dos_name[0]) && dos_name[1] == ':') {
    const std::string var =
        std::string("LINTEL_DRIVE_") + UpperCase(dos_name.substr(0, 1));
    if (env.GetOr(var).empty()) {
      r.Problem(what + " " + Quoted(dos_name) + " is on drive " +
                UpperCase(dos_name.substr(0, 2)) + " but " + var +
                " is not set (the drive then stands for /)");
    }
  }
  const std::string resolved = ResolveDosName(dos_name, env);
  const bool found = DosFileExists(dos_name, env);
  std::string line = what + ": " + dos_name;
  if (resolved != dos_name) line += " -> " + resolved;
  line += found ? " (found)" : " (missing)";
  r.Line(line);
  if (!found && required) {
    r.Problem(what + " " + Quoted(dos_name) +
              " resolves to no file: " + WhereResolutionStops(resolved));
  }
  if (!found) return std::nullopt;
  return resolved;
}

// LINTEL_CHARSET, under the line.
void CheckCharset(Report& r, const Environment& env) {
  const CharsetSetting setting = CharsetSettingFrom(env);
  const std::string value = TrimBlanks(env.GetOr("LINTEL_CHARSET"));
  r.Line(
      "caller's character set: " +
      std::string(DescribeCharsetSetting(setting)) +
      (value.empty() ? " (LINTEL_CHARSET is not set)" : " (LINTEL_CHARSET)"));
  if (setting == CharsetSetting::kCp437 && !value.empty() &&
      UpperCase(value) != "CP437") {
    r.Problem("LINTEL_CHARSET=" + value +
              " is not CP437, UTF-8 or AUTO; the door uses CP437");
  }
}

void CheckLine(Report& r, const NodeSetUp& u, const Environment& env) {
  const CommandLineSwitches& switches = u.switches;
  const CallerRecord& c = u.caller;
  r.Heading("Line to the caller");
  if (switches.Local || c.LocalMode) {
    r.Line(switches.Local ? "none: local mode (LOCAL on the command line)"
                          : "none: local mode (the drop file's baud rate is "
                            "LOCAL)");
    if (!switches.Local) {
      r.Line(
          "if the BBS starts the door for a caller, name the line: /FD or "
          "LINTEL_SOCKET");
    }
    return;
  }
  if (u.LineNamedOverLocal) {
    r.Line(
        "the drop file says the call is local; the line named here is "
        "used instead:");
  }
  if (c.Line == LineKind::kStdio) {
    r.Line("standard input and output, as the drop file says");
    return;
  }
  // The drop file's socket, else one the environment names.
  const bool dropfile_socket = c.Line == LineKind::kSocket;
  if (const std::optional<int> socket = dropfile_socket
                                            ? std::optional<int>(c.LineSocket)
                                            : SocketFromEnvironment(env)) {
    r.Line("the socket the BBS hands over as descriptor " +
           std::to_string(*socket) +
           (dropfile_socket ? "" : " (LINTEL_SOCKET)") +
           (env.GetOr("LINTEL_TELNET") == "1" ? ", speaking telnet" : ""));
    return;
  }
  if (switches.FossilMode) {
    r.Line("standard input and output (/FD), as the BBS connects them");
    return;
  }
  const int port = c.ComPortNumber;
  if (port < 1) {
    r.Problem("the drop file names serial port " + std::to_string(port) +
              "; ports are numbered from 1");
    return;
  }
  const std::string var = "LINTEL_COM" + std::to_string(port);
  const std::string device = TtyDevicePath(env, port);
  r.Line("COM" + std::to_string(port) + ": " + device +
         (env.GetOr(var).empty() ? " (" + var + " is not set)"
                                 : " (from " + var + ")"));
  switch (ProbeLineDevice(device)) {
    case LineDeviceState::kMissing:
      r.Problem("the line's device " + device + " does not exist" +
                (env.GetOr(var).empty() ? "; name the caller's device in " + var
                                        : ""));
      return;
    case LineDeviceState::kNotTerminal:
      r.Problem("the line's device " + device + " is not a terminal");
      return;
    case LineDeviceState::kNoUart:
      r.Problem("the line's device " + device +
                " is a serial port with no UART behind it");
      return;
    case LineDeviceState::kTerminal:
      break;
  }
  r.Line(device + " exists and is a terminal (not opened by this check)");
}

void CheckConsole(Report& r, const Environment& env) {
  r.Heading("Sysop console");
  const std::optional<std::string> console = env.Get("LINTEL_CONSOLE");
  if (!console || console->empty()) {
    r.Line(
        "LINTEL_CONSOLE is not set: the door's own standard input and output "
        "when they are a terminal and not the line, else none");
    return;
  }
  if (*console == "none") {
    r.Line("none (LINTEL_CONSOLE=none)");
    return;
  }
  if (console->starts_with("listen:")) {
    const std::string path = console->substr(7);
    r.Line("served on the socket " + path + " (qorvetta --attach " + path +
           ")");
    switch (ProbeConsoleSocket(path)) {
      case ConsoleSocketState::kFree:
        r.Line(path + " is free: the door will listen there");
        break;
      case ConsoleSocketState::kStale:
        r.Line(path +
               " is left from a door that ended: the door will replace it");
        break;
      case ConsoleSocketState::kLive:
        r.Problem("a running door already serves " + path +
                  ": a door started now would run without a console");
        break;
      case ConsoleSocketState::kNotSocket:
        r.Problem(path +
                  " is a file, not a socket: the door will not "
                  "replace it and runs without a console");
        break;
      case ConsoleSocketState::kBadPath:
        r.Problem("the door cannot listen at " + path +
                  " (its directory is missing or the path is too long)");
        break;
    }
    return;
  }
  if (PathKind(*console) == FileKind::kMissing) {
    r.Problem("the console device " + *console +
              " does not exist: the door runs without a console");
    return;
  }
  r.Line("the terminal " + *console);
  if (const auto size = TerminalDeviceSize(*console);
      size &&
      (size->rows < kMinConsoleRows || size->columns < kMinConsoleColumns)) {
    r.Warning("the terminal " + *console + " is " +
              std::to_string(size->columns) + " x " +
              std::to_string(size->rows) + ": the console needs " +
              std::to_string(kMinConsoleColumns) + " x " +
              std::to_string(kMinConsoleRows) +
              " to show the caller's screen and both status rows");
  }
}

// A value of the door's lines that only a stray blank keeps from being a
// switch ("NONE ", "Y ").
bool OffByBlanks(const std::string& value, std::string_view word) {
  return value != word && TrimBlanks(value) == word;
}

// A configuration line that names a log to check against, or NONE for no
// check.
void CheckLogLine(Report& r, const std::string& what, const std::string& path,
                  bool on, const Environment& env) {
  if (OffByBlanks(path, "NONE")) {
    r.Problem("configuration line for the " + what + " is " + Quoted(path) +
              " with a blank: the door takes it as a file name, so the check "
              "is on and every caller fails it; write NONE alone");
  }
  if (!on) {
    r.Line(what + " check: off (NONE)");
    return;
  }
  r.Line(what + " check: on");
  if (!ExaminePath(r, what, path, env, false)) {
    r.Problem("the " + what + " " + Quoted(path) +
              " is missing: every caller fails this check (" +
              WhereResolutionStops(ResolveDosName(path, env)) + ")");
  }
}

void CheckDoorLines(Report& r, const DoorConfig& config, const CallerRecord& c,
                    const Environment& env) {
  r.Heading("The door's checks");
  CheckLogLine(r, "caller-ID log", config.CallerIdLogPath,
               config.CallerIdCheckOn(), env);

  if (OffByBlanks(config.DropPhoneCheck, "Y")) {
    r.Problem("configuration line for the drop-file phone check is " +
              Quoted(config.DropPhoneCheck) +
              " with a blank: only a lone Y switches the check on, so it is "
              "off");
  }
  if (config.DropPhoneCheckOn()) {
    r.Line("drop-file phone check: on (home phone " + Quoted(c.HomePhone) +
           ")");
    if (c.HomePhone.find_first_of("0123456789") == std::string::npos) {
      r.Problem(
          "the drop file gives no home phone number: every caller "
          "fails the drop-file phone check");
    }
  } else {
    r.Line("drop-file phone check: off");
  }

  CheckLogLine(r, "verifier log", config.VerifierLogPath,
               config.VerifierCheckOn(), env);
  if (config.VerifierCheckOn()) {
    r.Line("used-number register check: on");
    const std::string name(kRegisterFileName);
    if (auto path = FindDosFile(name, env)) {
      r.Line("register " + name + ": " + *path + " (found)");
    } else {
      r.Line("register " + name +
             ": not there yet; the first verified caller creates it");
    }
  } else {
    r.Line(
        "used-number register check: off (it goes with the verifier "
        "check)");
  }
}

void CheckDoorFiles(Report& r, const Environment& env, int node) {
  r.Heading("The door's files in this directory");
  const std::string script(kUpgradeScriptName);
  if (auto batch = FindDosRegularFile(script, env)) {
    r.Line(script + ": " + *batch + " (found)");
  } else {
    r.Problem(script + " is not here: verified callers are not upgraded");
  }
  for (std::string_view screen : kScreenNames) {
    if (auto path = FindDosRegularFile(screen, env)) {
      r.Line(std::string(screen) + ": " + *path + " (found)");
    } else {
      r.Line(std::string(screen) + ": not found (optional: nothing is shown)");
    }
  }
  r.Line("activity log: " + ResolveDosName(ActivityLogName(node), env));
  if (!DirectoryWritable(".")) {
    r.Problem(
        "this directory is not writable: the door cannot write its "
        "activity log, register or error log here");
  }
}

// The files start-up read, each path once, in the order first read.
std::vector<FileLookup> DistinctFilesRead(const NodeSetUp& u) {
  std::vector<FileLookup> files;
  for (const FileLookup& f : u.FilesRead) {
    if (std::none_of(files.begin(), files.end(),
                     [&f](const FileLookup& g) { return g.path == f.path; })) {
      files.push_back(f);
    }
  }
  return files;
}

// A file the door reads or writes that another user could have turned into
// a link, a FIFO or a device.
void CheckFileKind(Report& r, const std::string& name, const std::string& path,
                   bool written) {
  const std::string file = path == name ? name : name + " (" + path + ")";
  switch (NameKind(path)) {
    case FileKind::kMissing:
    case FileKind::kRegular:
      return;
    case FileKind::kLink:
      r.Warning(file +
                " is a symbolic link, not a regular file: whoever can change "
                "the link chooses which file the door opens");
      return;
    case FileKind::kDirectory:
    case FileKind::kOther:
      if (written) {
        r.Problem(file +
                  " is not a regular file (a directory, FIFO or device): "
                  "the door cannot write it");
      }
      return;
  }
}

// What could turn the door, run as root, against the node, and what would
// make it wait: links and special files in place of its files, directories
// other users may write, and a register locked now.
void CheckSafety(Report& r, const NodeSetUp& u, const Environment& env,
                 int node, bool register_on) {
  r.Heading("Files and locks");
  const std::vector<FileLookup> files_read = DistinctFilesRead(u);
  for (const FileLookup& f : files_read) {
    CheckFileKind(r, f.dos_name, f.path, false);
  }
  CheckFileKind(r, std::string(kUpgradeScriptName),
                ResolveDosName(kUpgradeScriptName, env), false);
  for (std::string_view screen : kScreenNames) {
    CheckFileKind(r, std::string(screen), ResolveDosName(screen, env), false);
  }
  for (const std::string& name :
       {std::string(kRegisterFileName), std::string(kRegisterLogFileName),
        ActivityLogName(node), std::string(kErrorLogName)}) {
    CheckFileKind(r, name, ResolveDosName(name, env), true);
  }
  if (RunningAsRoot()) {
    std::vector<std::string> dirs = {"."};
    for (const FileLookup& f : files_read) {
      const size_t slash = f.path.rfind('/');
      dirs.push_back(slash == std::string::npos ? "."
                     : slash == 0               ? "/"
                                                : f.path.substr(0, slash));
    }
    std::vector<std::string> warned;
    for (const std::string& dir : dirs) {
      if (std::find(warned.begin(), warned.end(), dir) != warned.end() ||
          !OtherUsersMayWrite(dir)) {
        continue;
      }
      warned.push_back(dir);
      r.Warning("the door would run as root in " +
                (dir == "." ? WorkingDirectory() : dir) +
                ", which another user can write: that user can swap the "
                "door's or the BBS's files there for links; give the "
                "directory to root, writable by root alone");
    }
  }
  if (register_on) {
    if (auto path = FindDosFile(kRegisterFileName, env)) {
      if (const std::optional<long> holder = LockHolder(*path)) {
        r.Warning("the register " + std::string(kRegisterFileName) +
                  " is locked now by process " + std::to_string(*holder) +
                  ": a verified caller's register check would wait for it");
      }
    }
  }
  if (r.warnings().empty()) {
    r.Line("no links, special files or held locks in the door's way");
  }
}

void DescribeCaller(Report& r, const CallerRecord& c) {
  r.Heading("Caller");
  r.Line("name: " + c.UserName);
  r.Line("node: " + std::to_string(c.NodeNumber));
  r.Line("time left: " + std::to_string(c.MinutesLeft) + " minutes");
  r.Line("security level: " + std::to_string(c.SecurityLevel));
  r.Line("baud rate: " + c.BaudRate);
  if (c.UserName.empty()) {
    r.Problem("the drop file gives no caller name");
  }
  if (c.MinutesLeft < 1) {
    r.Problem(
        "the caller has no time left: the door would end the call at "
        "once");
  }
}

// The drop file as start-up read it; false when the door would not get past
// it.
bool CheckDropFile(Report& r, const NodeSetUp& u, const Environment& env) {
  r.Heading("Drop file");
  r.Line("kind: " + std::string(u.Format ? u.Format->name : "none"));
  if (!u.Format) {
    r.Problem("the drop file " + Quoted(u.DropFilePath) +
              " is of no kind the door reads (the end of its name must be " +
              DropFileFormatNames() + ")");
    return false;
  }
  ExaminePath(r, "drop file", u.DropFilePath, env, true);
  if (const std::optional<SetUpStop>& stop = u.Stop) {
    switch (stop->reason) {
      case SetUpStop::Reason::kMissingFile:
        if (const std::string& missing = stop->fault->context();
            missing != u.DropFilePath) {
          r.Problem("the drop file needs " + Quoted(missing) +
                    ", which is missing (" +
                    WhereResolutionStops(ResolveDosName(missing, env)) + ")");
        }
        break;
      case SetUpStop::Reason::kReadFailure:
        r.Problem("reading the drop file the door would end at once: " +
                  (stop->message.empty() ? std::string("a read failure")
                                         : stop->message));
        break;
      default:
        r.Problem("reading the drop file the door would stop with error " +
                  std::to_string(stop->fault->error_number()) + " (" +
                  std::string(ErrorText(stop->fault->error_number())) + ")" +
                  (stop->fault->context().empty()
                       ? ""
                       : ": " + stop->fault->context()));
        break;
    }
  }
  for (const auto& [dos, path] : DistinctFilesRead(u)) {
    r.Line("reads " + dos + (path != dos ? " -> " + path : "") +
           (NameKind(path) != FileKind::kMissing ? " (found)" : " (missing)"));
  }
  return !u.Stop;
}

// The kit's lines as start-up read them.
void DescribeKitLines(Report& r, const NodeSetUp& u, const Environment& env) {
  const std::string& line1 = u.KitLines[0];
  r.Line("line 1, drop file: " + Quoted(line1) +
         (u.DropFilePath != line1 ? " -> " + Quoted(u.DropFilePath) : ""));
  for (std::string_view variable : kLineOneVariables) {
    const std::string name(variable);
    const std::string marker = "%" + name + "%";
    if (UpperCase(line1).find(marker) != std::string::npos && !env.Get(name)) {
      r.Problem("line 1 uses " + marker + " but " + name + " is not set");
    }
  }
  r.Line("line 2, BBS name: " + TrimBlanks(u.KitLines[1]));
  r.Line("lines 3 and 4, sysop: " + TrimBlanks(u.KitLines[2]) + " " +
         TrimBlanks(u.KitLines[3]));
}

// The door's own lines, read from the set-up as the door reads them.
std::optional<DoorConfig> ReadDoorLines(Report& r, const NodeSetUp& u) {
  ConfigLines lines(u.ConfigFilePath, u.DoorLines, u.DoorLinesFault);
  try {
    return ReadDoorConfig(lines);
  } catch (const Fault& fault) {
    if (fault.error_number() != kInputPastEnd) throw;
    r.Problem("the configuration file is too short: it has " +
              std::to_string(u.LinesBeforeDoorLines + u.DoorLines.size()) +
              " lines, and the door reads its own 4 after line " +
              std::to_string(u.LinesBeforeDoorLines) +
              " (error 62, Input past end)");
    return std::nullopt;
  }
}

void Check(Report& r, const std::string& command_line, const Environment& env,
           const LocalTime& now) {
  const NodeSetUp u = ReadNodeSetUp(command_line, env, now);
  r.Title("qorvetta node check");
  r.Line("command line: " + command_line);
  r.Line("working directory: " + WorkingDirectory());

  bool caller_known = false;
  std::optional<DoorConfig> door_lines;
  r.Heading("Configuration file");
  if (u.switches.ConfigFileName.empty()) {
    r.Problem("no configuration file on the command line");
  } else if (ExaminePath(r, "configuration file", u.switches.ConfigFileName,
                         env, true)) {
    try {
      if (u.KitLines.size() < 4) {
        const Fault& fault = *u.Stop->fault;
        if (fault.error_number() != kInputPastEnd) throw fault;
        r.Problem("the configuration file has " +
                  std::to_string(u.KitLines.size()) +
                  " lines; the door needs at least 8 (the kit's 4, then its "
                  "own 4)");
      } else {
        DescribeKitLines(r, u, env);
        if (u.switches.Local) {
          caller_known = true;
          r.Heading("Drop file");
          r.Line(
              "none: local mode reads no drop file; the caller is SysOp "
              "with 999 minutes");
        } else {
          caller_known = CheckDropFile(r, u, env);
        }
        door_lines = ReadDoorLines(r, u);
      }
    } catch (const Fault& fault) {
      r.Problem("the configuration file cannot be read: error " +
                std::to_string(fault.error_number()) + " (" +
                std::string(ErrorText(fault.error_number())) + ")");
    }
  }

  const CallerRecord& c = u.caller;
  if (caller_known) {
    DescribeCaller(r, c);
    CheckLine(r, u, env);
    if (!u.switches.Local && !c.LocalMode) CheckCharset(r, env);
  }
  if (door_lines) CheckDoorLines(r, *door_lines, c, env);
  const int node = caller_known ? c.NodeNumber : 1;
  CheckDoorFiles(r, env, node);
  CheckSafety(r, u, env, node, door_lines && door_lines->VerifierCheckOn());
  CheckConsole(r, env);
}

}  // namespace

bool CheckNode(const std::string& command_line, const Environment& env,
               const LocalTime& now, std::string& out) {
  Report r(out);
  Check(r, command_line, env, now);
  out += "\n";
  const bool ready = r.problems().empty();
  if (ready) {
    out += "The node is ready.\n";
  } else {
    out += std::to_string(r.problems().size()) +
           (r.problems().size() == 1 ? " problem" : " problems") +
           ": the node is not ready.\n";
    for (const std::string& p : r.problems()) out += "  - " + p + "\n";
  }
  if (!r.warnings().empty()) {
    out += std::to_string(r.warnings().size()) +
           (r.warnings().size() == 1 ? " warning" : " warnings") + ":\n";
    for (const std::string& w : r.warnings()) out += "  - " + w + "\n";
  }
  return ready;
}

int RunNodeCheck(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintText(stderr,
              "usage: qorvetta --check CONFIG [LOCAL] [/FD] [/n | *n]\n");
    return 2;
  }
  std::string report;
  const bool ready = CheckNode(JoinCommandLine(args), ProcessEnvironment(),
                               RealClock().Now(), report);
  PrintText(stdout, report);
  return ready ? 0 : 1;
}

}  // namespace qorvetta
