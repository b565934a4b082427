/*
 * Reports what the door would do on this node, and whether the node is ready, without running the
 * door. Check reads the set-up once and hands that record to one function per section, each adding
 * lines, problems and warnings to a shared Report. The text goes straight into the caller's
 * string, while problems and warnings are also kept, so that CheckNode can repeat them at the end
 * and base its verdict on the problems alone. The drop file and the door's lines are examined
 * first, because their results decide which later sections appear and which node's log is tried.
 */
#include "door/node_check.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/open_console.h"
#include "console/socket_console.h"
#include "door/door_config.h"
#include "door/door_steps.h"
#include "door/node_files.h"
#include "dropfiles/drop_file_formats.h"
#include "kit/charset_choice.h"
#include "kit/config_lines.h"
#include "kit/door_line.h"
#include "kit/kit_steps.h"
#include "kit/node_set_up.h"
#include "kit/report_error.h"
#include "kit/show_file.h"
#include "platform/blanks.h"
#include "platform/command_runner.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/file_probe.h"
#include "platform/locked_record_file.h"
#include "platform/print_text.h"
#include "platform/regular_file.h"
#include "platform/terminal_size.h"
#include "platform/text_file.h"
#include "platform/visible_text.h"
#include "serial/line_probe.h"
#include "serial/socket_port.h"
#include "serial/tty_port.h"

namespace qorvetta {

namespace {

// Collects the report's lines and the problems found on the way.
class Report {
 public:
  explicit Report(std::string& out) : out_(out) {}

  // Every text goes out through VisibleText: names, paths and values from
  // drop files and the environment must not drive the sysop's terminal.
  void Title(std::string_view text) { Add({VisibleText(text), "\n"}); }
  void Heading(std::string_view text) { Add({"\n", VisibleText(text), "\n"}); }
  void Line(std::string_view text) { Add({"  ", VisibleText(text), "\n"}); }
  // What the door would refuse, or what fails every call.
  void Problem(std::string_view text) {
    // Stored in its visible form, so CheckNode can append it again as it stands.
    problems_.push_back(VisibleText(text));
    Add({"  PROBLEM: ", problems_.back(), "\n"});
  }
  // What the door gets past, but a sysop should put right.
  void Warning(std::string_view text) {
    warnings_.push_back(VisibleText(text));
    Add({"  WARNING: ", warnings_.back(), "\n"});
  }
  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  // The parts may view temporaries made in the call. Those live until the calling statement ends,
  // and the text is copied into out_ before that, so no view may be kept.
  void Add(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out_ += part;
  }

  // The caller's string, not owned: it must outlive the Report and is appended to, not cleared.
  std::string& out_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
};

// The quotes make blanks at either end of a value visible. Quotes inside the text are not escaped.
std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Why a resolved path names nothing: the first component missing on disk.
std::string WhereResolutionStops(const std::string& resolved) {
  // Walks down from the root or, for a relative path, from an empty prefix that is reported as
  // ".". With /bbs present but no node1 in it, /bbs/node1/door.sys gives: nothing in /bbs matches
  // "node1".
  std::string prefix = resolved.starts_with('/') ? "/" : "";
  for (const std::string& component : PathComponents(resolved)) {
    const std::string next = JoinedPath(prefix, component);
    if (NameKind(next) == FileKind::kMissing) {
      return "nothing in " + (prefix.empty() ? std::string(".") : prefix) +
             " matches " + Quoted(component);
    }
    prefix = next;
  }
  // Reached when every component exists. Callers ask after a lookup found no file, so whatever
  // stands at the name is taken to be something other than a regular file.
  return "it is not a regular file";
}

// Where a DOS name leads, shown on one line. Adds a problem for a drive
// letter whose directory variable is unset and, when `required`, for a name
// that resolves to no file. Returns the resolved path when the file exists.
std::optional<std::string> ExaminePath(Report& r, const std::string& what,
                                       const std::string& dos_name,
                                       const Environment& env, bool required) {
  // For a name on drive c: the variable is LINTEL_DRIVE_C. An empty value counts as unset, and the
  // problem is added even when the file is then found under /.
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
  // A caller that passes false for `required` gets nullopt and can word the consequence itself, as
  // CheckLogLine does.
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
  // A value the door does not know also ends as CP437, so the setting alone cannot tell a typing
  // error from a wish for CP437. The variable's own text decides: cp437 in any case is accepted,
  // an unset variable is no problem, and anything else that led here is reported.
  if (setting == CharsetSetting::kCp437 && !value.empty() &&
      UpperCase(value) != "CP437") {
    r.Problem("LINTEL_CHARSET=" + value +
              " is not CP437, UTF-8 or AUTO; the door uses CP437");
  }
}

// "error 75 (Path/File access error) at 101", as LINTEL.ERR would have it.
std::string ErrorAt(int error_number, int location) {
  return "error " + std::to_string(error_number) + " (" +
         std::string(ErrorText(error_number)) + ") at " +
         std::to_string(location);
}

// Goes through the possible lines from the least to the most that has to be looked at: no line,
// standard input and output, a socket, a serial port. Each case returns once it is described, so
// just the built-in way reaches the port code below the switch.
void CheckLine(Report& r, const NodeSetUp& u, const Environment& env) {
  const CallerRecord& c = u.caller;
  r.Heading("Line to the caller");
  if (c.LocalMode) {
    r.Line(u.switches.Local ? "none: local mode (LOCAL on the command line)"
                            : "none: local mode (the drop file's baud rate is "
                              "LOCAL)");
    // LOCAL on the command line was asked for here. When it comes from the drop file, a real call
    // may be behind it, so the report adds how to name its line.
    if (!u.switches.Local) {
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
  // The door's own choice, its socket looked at as start-up looks at it.
  const LineChoice choice = ChooseDoorLine(c, u.switches.FossilMode, env);
  switch (choice.way) {
    case LineWay::kFossil:
      if (c.Line == LineKind::kStdio) {
        r.Line("standard input and output, as the drop file says");
      } else {
        r.Line("standard input and output (/FD), as the BBS connects them");
      }
      // The drop file named a socket and the choice still fell on standard input and output, so
      // the report explains the difference.
      if (c.Line == LineKind::kSocket) {
        r.Line("the drop file's socket " + std::to_string(c.LineSocket) +
               " is not open here: with /FD the door takes standard input "
               "and output instead");
      }
      return;
    case LineWay::kSocket: {
      // Tells whether the descriptor came from the drop file or from LINTEL_SOCKET, so that the
      // messages name the place where it can be changed.
      const bool dropfile_socket = c.Line == LineKind::kSocket;
      const std::string socket =
          "descriptor " + std::to_string(choice.socket) +
          (dropfile_socket ? " (the drop file's)" : " (LINTEL_SOCKET)");
      r.Line("the socket the BBS hands over as " + socket +
             (choice.telnet ? ", speaking telnet" : ""));
      if (const std::optional<std::string> why =
              SocketPort::Problem(choice.socket)) {
        r.Problem(socket + ": " + *why + "; the door would stop with " +
                  ErrorAt(kDeviceUnavailable, kSetUpStep) +
                  " before the caller sees anything (this check has the "
                  "descriptors it was started with: start it as the BBS "
                  "starts the door)");
      } else {
        r.Line(socket + ": a connected stream socket");
      }
      return;
    }
    case LineWay::kBuiltIn:
      break;
  }
  const int port = c.ComPortNumber;
  if (port < 1) {
    r.Problem("the drop file names serial port " + std::to_string(port) +
              "; ports are numbered from 1");
    return;
  }
  const std::string var = "LINTEL_COM" + std::to_string(port);
  // The path is worked out even when the variable is unset; the line below then says so, and the
  // probe decides whether that device is usable.
  const std::string device = TtyDevicePath(env, port);
  r.Line("COM" + std::to_string(port) + ": " + device +
         (env.GetOr(var).empty() ? " (" + var + " is not set)"
                                 : " (from " + var + ")"));
  // Each state but kTerminal returns after its problem, so the closing line is written for a
  // terminal alone.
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

void CheckConsole(Report& r, const NodeSetUp& u, const Environment& env) {
  r.Heading("Sysop console");
  // Without a line the console is the caller's only screen and keyboard.
  const bool no_line = u.caller.LocalMode;
  // Weighs one finding in two ways: without a line it is a problem and makes the node not ready,
  // with a line it is a warning and leaves the verdict alone.
  auto headless = [&](const std::string& why) {
    if (no_line) {
      r.Problem(why +
                ": in local mode the console is the only screen and "
                "keyboard, so nobody could answer the door");
    } else {
      r.Warning(why +
                ": the door runs without a console and serves its caller "
                "all the same");
    }
  };
  // The value is taken as one of four kinds, in this order: empty, "none", "listen:" with a path,
  // or else a terminal device. The comparison is exact, so "NONE" would be examined as a device
  // name.
  const std::string console = env.GetOr("LINTEL_CONSOLE");
  if (console.empty()) {
    // Standard input and output can serve as the console unless they are already the line to the
    // caller, so this is settled before asking whether they are a terminal.
    const bool may_use_stdio = ConsoleMayUseStandardIo(u);
    if (ConsoleOnStandardIo(env, may_use_stdio)) {
      r.Line("the door's own standard input and output, a terminal");
    } else if (!may_use_stdio) {
      r.Line(
          "none: LINTEL_CONSOLE is not set and standard input and output "
          "are the line");
    } else if (no_line) {
      headless(
          "LINTEL_CONSOLE is not set and this check's standard input or "
          "output is not a terminal (start it as the BBS starts the door)");
    } else {
      r.Line(
          "none: LINTEL_CONSOLE is not set and standard input and output "
          "are not a terminal");
    }
    return;
  }
  if (console == "none") {
    if (no_line) {
      headless("LINTEL_CONSOLE=none");
    } else {
      r.Line("none (LINTEL_CONSOLE=none)");
    }
    return;
  }
  if (console.starts_with("listen:")) {
    // Drops the 7 characters of "listen:"; the rest is the socket's path.
    const std::string path = console.substr(7);
    r.Line("served on the socket " + path + " (qorvetta --attach " + path +
           ")");
    // A free or stale path is no obstacle and gets a plain line. The other three states leave the
    // door without a console, and headless decides how much that matters.
    switch (ProbeConsoleSocket(path)) {
      case ConsoleSocketState::kFree:
        r.Line(path + " is free: the door will listen there");
        break;
      case ConsoleSocketState::kStale:
        r.Line(path +
               " is left from a door that ended: the door will replace it");
        break;
      case ConsoleSocketState::kLive:
        headless("a running door already serves " + path);
        break;
      case ConsoleSocketState::kNotSocket:
        headless(path +
                 " is a file, not a socket, which the door will not "
                 "replace");
        break;
      case ConsoleSocketState::kBadPath:
        headless("the door cannot listen at " + path +
                 " (its directory is missing or the path is too long)");
        break;
    }
    return;
  }
  // Asked before the size, which is of interest for a device the door would accept.
  if (const std::optional<std::string> why = ConsoleDeviceRefusal(console)) {
    headless("the console device " + console + " (LINTEL_CONSOLE) " + *why);
    return;
  }
  r.Line("the terminal " + console);
  // When no size can be learned, nothing is said. Otherwise either dimension below its minimum is
  // enough for the warning.
  if (const auto size = TerminalDeviceSize(console);
      size &&
      (size->rows < kMinConsoleRows || size->columns < kMinConsoleColumns)) {
    r.Warning("the terminal " + console + " is " +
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
  // Both halves are needed: without the first, a correct "NONE" would be reported as well.
  return value != word && TrimBlanks(value) == word;
}

// A configuration line that names a log to check against, or NONE for no
// check.
void CheckLogLine(Report& r, const std::string& what, const std::string& path,
                  bool on, const Environment& env) {
  // Does not return. `on` is true for "NONE ", because it differs from "NONE", so the value is
  // also examined as a file name below and adds a second problem when no such file exists.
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
  // Passed as not required, because the problem here must say more than that the file is missing:
  // it names the effect on callers.
  if (!ExaminePath(r, what, path, env, false)) {
    r.Problem("the " + what + " " + Quoted(path) +
              " is missing: every caller fails this check (" +
              WhereResolutionStops(ResolveDosName(path, env)) + ")");
  }
}

void CheckDoorLines(Report& r, const NodeSetUp& u, const DoorConfig& config,
                    const Environment& env) {
  const CallerRecord& c = u.caller;
  r.Heading("The door's checks");
  CheckLogLine(r, "caller-ID log", config.CallerIdLogPath,
               config.CallerIdCheckOn(), env);

  // "Y " is reported here and then listed as off below, since DropPhoneCheckOn compares with "Y"
  // exactly.
  if (OffByBlanks(config.DropPhoneCheck, "Y")) {
    r.Problem("configuration line for the drop-file phone check is " +
              Quoted(config.DropPhoneCheck) +
              " with a blank: only a lone Y switches the check on, so it is "
              "off");
  }
  if (config.DropPhoneCheckOn()) {
    r.Line("drop-file phone check: on (home phone " + Quoted(c.HomePhone) +
           ")");
    // Looks for digits, not for an empty text: "none given" is not empty but has no number to
    // compare.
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
  // The register has no switch of its own and follows the verifier's, which is why both outcomes
  // are described here.
  if (config.VerifierCheckOn()) {
    r.Line("used-number register check: on (" + std::string(kRegisterFileName) +
           ", shared by all nodes)");
  } else {
    const std::string line = std::to_string(u.LinesBeforeDoorLines + 3);
    r.Line("used-number register check: off, with the verifier check: line " +
           line + "'s NONE switches both off, so no number is recorded and " +
           "one number may verify caller after caller");
    r.Line(
        "to keep the register without a verifier, name an empty file on "
        "line " +
        line);
  }
}

// A file the door writes, tried as the door opens it: a problem (or, when
// the door gets past it, a warning) saying what the door would do, which is
// to stop with the fault at `location` and `then`.
void CheckWrittenFile(Report& r, const std::string& what,
                      const std::string& name, const std::string& path,
                      const std::optional<Fault>& refusal, int location,
                      const std::string& then, bool problem) {
  const std::string file =
      what + " " + name + (path != name ? " (" + path + ")" : "");
  // No refusal means the attempt succeeded. Whether the file exists then changes the wording
  // alone, not the result.
  if (!refusal) {
    r.Line(file + (NameKind(path) != FileKind::kMissing
                       ? ": there; the door may write it"
                       : ": not there yet; the door may create it"));
    return;
  }
  // A full disk lets the file be opened and fails at the writing, so the verb in the message
  // depends on the error.
  const int error = refusal->error_number();
  std::string text =
      "the door cannot " + std::string(error == kDiskFull ? "write" : "open") +
      " its " + what + " " + name + ": " + refusal->Detail() + "; ";
  // A location of 0 marks a file whose failure does not stop the door. The message then goes from
  // the detail straight to `then`, with no error number or step.
  if (location > 0) text += ErrorAt(error, location) + ", ";
  text += then;
  if (problem) {
    r.Problem(text);
  } else {
    r.Warning(text);
  }
}

// Upgrade.bat, found, read and started as the door finds, reads and starts
// it.
void CheckUpgradeScript(Report& r, const Environment& env) {
  const std::string script(kUpgradeScriptName);
  const std::optional<std::string> batch = FindDosRegularFile(script, env);
  // Without a script there is nothing to read or start, so the remaining steps are skipped;
  // likewise after each later problem that leaves nothing further to test.
  if (!batch) {
    r.Problem(script + " is not here: verified callers are not upgraded");
    return;
  }
  r.Line(script + ": " + *batch + " (found)");
  try {
    // Opened and closed at once, just to learn whether it can be read: a failure arrives as a
    // Fault, and the descriptor must not be left open.
    close(OpenRegularFileThroughLinks(*batch));
  } catch (const Fault& fault) {
    r.Problem(script + " cannot be read: " + fault.Detail() +
              "; the door would hand it to /bin/sh, which cannot read it "
              "either, and verified callers are not upgraded");
    return;
  }
  // Built without name words, so it holds just what comes before them on the command line. It is
  // empty when a #! line names no interpreter, and that case must leave before argv[0] is used
  // below.
  const std::vector<std::string> argv = ScriptArgv(*batch, {});
  if (argv.empty()) {
    r.Problem(script +
              " starts with a #! line that names no interpreter: the door "
              "cannot start it, and logs " +
              ErrorAt(ErrorNumberFromErrno(ENOEXEC), kOutcomeStep) +
              " for a verified caller, whose number goes back out of the "
              "register");
    return;
  }
  std::string command;
  // Each word brings its own trailing blank, so the placeholder for the name can follow directly.
  for (const std::string& word : argv) command += word + " ";
  r.Line("runs as: " + command + "WORDS OF THE CALLER'S NAME");
  // argv[0] is the program that would be started. Testing it finds a missing interpreter even
  // though the script itself is present and readable.
  if (const std::optional<int> err = ExecRefusal(argv[0])) {
    r.Problem(script + " runs under " + argv[0] + ", which " +
              (*err == ENOENT
                   ? std::string("does not exist")
                   : "cannot be run: " + std::string(std::strerror(*err))) +
              ": the door cannot start it, and logs " +
              ErrorAt(ErrorNumberFromErrno(*err), kOutcomeStep) +
              " for a verified caller, whose number goes back out of the "
              "register");
  }
}

// The screens, found as the door finds them: a regular file reached through
// trusted links only.
void CheckScreens(Report& r, const Environment& env) {
  // Separates three outcomes: a screen the door would show, one that exists but that ScreenExists
  // refuses, and one that is missing. The refused case has to come before the missing ones, or a
  // sysop would be told that a file in plain sight is not here.
  for (std::string_view screen : kScreenNames) {
    const std::string name(screen);
    if (ScreenExists(screen, env)) {
      r.Line(name + ": " + *FindDosRegularFile(screen, env) + " (found)");
    } else if (const std::optional<std::string> path =
                   FindDosFile(screen, env)) {
      r.Warning(name + " (" + *path +
                ") is passed over as missing: the door shows only a regular "
                "file, reached through no link but root's or its owner's");
    } else if (screen == kIntroductionScreenName) {
      // The introduction is optional, so its absence gets a plain line; each of the other screens
      // carries a verdict, and its absence is a warning.
      r.Line(name + ": not found (optional: the number prompt comes first)");
    } else if (screen == kVerifiedScreenName) {
      r.Warning(name +
                " is not here: a verified caller is never told so on "
                "screen");
    } else {
      r.Warning(name +
                " is not here: a caller who fails is never told so on "
                "screen");
    }
  }
}

void CheckDoorFiles(Report& r, const Environment& env, int node,
                    bool register_on) {
  r.Heading("The door's files");
  r.Line("tried with the rights of " + RealUserName() +
         ", who runs this check (run it as the user the BBS runs the door "
         "as)");
  CheckUpgradeScript(r, env);
  CheckScreens(r, env);

  // The name depends on the node, so the log tried here is the one this node's door would write.
  const std::string log_name = ActivityLogName(node);
  const std::string log_path = ResolveDosName(log_name, env);
  // With error 75 the message would contain "error 75 (Path/File access error) at 101, on every
  // call, before the caller sees anything". The last argument makes it a problem, because no call
  // gets past this step.
  CheckWrittenFile(r, "activity log", log_name, log_path,
                   TextAppender::Probe(log_path), kOpenActivityLog,
                   "on every call, before the caller sees anything", true);
  // With the register off, neither it nor its log is tried, so their absence or rights cannot
  // affect the verdict.
  if (register_on) {
    const std::string register_name(kRegisterFileName);
    const std::string register_path = ResolveDosName(register_name, env);
    // Tried with the register's own kind of file, not with TextAppender, so that the answer
    // matches the way the door opens it.
    CheckWrittenFile(r, "register", register_name, register_path,
                     LockedRecordFile::Probe(register_path), kRegisterStep,
                     "for every caller whose number passes the other checks, "
                     "who is then not verified",
                     true);
    const std::string used_log_name(kRegisterLogFileName);
    const std::string used_log_path = ResolveDosName(used_log_name, env);
    // Passed with location 0 and as a warning: losing this log costs a record, not the caller's
    // verification.
    CheckWrittenFile(r, "register log", used_log_name, used_log_path,
                     TextAppender::Probe(used_log_path), 0,
                     "a verified caller is verified all the same, but who "
                     "verified the number is not recorded (the activity log "
                     "says why)",
                     false);
  }
  const std::string err_name(kErrorLogName);
  const std::string err_path = ResolveDosName(err_name, env);
  // Also a warning, since the door runs on and its faults still have other places to go.
  CheckWrittenFile(r, "error log", err_name, err_path,
                   TextAppender::Probe(err_path), 0,
                   "the door's faults would go only to the system log "
                   "(journalctl -t qorvetta) and standard error",
                   false);
}

// The files start-up read, each path once, in the order first read.
std::vector<FileLookup> DistinctFilesRead(const NodeSetUp& u) {
  // Compares resolved paths, not DOS names. Two spellings that lead to one file give one entry,
  // under the spelling that was read first.
  std::vector<FileLookup> files;
  for (const FileLookup& f : u.FilesRead) {
    if (std::none_of(files.begin(), files.end(),
                     [&f](const FileLookup& g) { return g.path == f.path; })) {
      files.push_back(f);
    }
  }
  return files;
}

// A file the door reads that another user could have turned into a link.
void WarnOfLink(Report& r, const std::string& name, const std::string& path) {
  // Anything other than a link, a missing name included, passes without a word here; a missing
  // file is reported by the section that needs it.
  if (NameKind(path) != FileKind::kLink) return;
  const std::string file = path == name ? name : name + " (" + path + ")";
  r.Warning(file +
            " is a symbolic link, not a regular file: whoever can change "
            "the link chooses which file the door opens");
}

// What could turn the door, run as root, against the node, and what would
// make it wait: links in place of the files it reads, directories other
// users may write, and a register locked now.
void CheckSafety(Report& r, const NodeSetUp& u, const Environment& env,
                 bool register_on) {
  r.Heading("Files and locks");
  // Earlier sections may have added warnings already. Comparing with this count lets the closing
  // line speak for this section alone.
  const size_t warnings_before = r.warnings().size();
  const std::vector<FileLookup> files_read = DistinctFilesRead(u);
  for (const FileLookup& f : files_read) WarnOfLink(r, f.dos_name, f.path);
  WarnOfLink(r, std::string(kUpgradeScriptName),
             ResolveDosName(kUpgradeScriptName, env));
  // The directories are examined for root alone, whose rights a swapped file would borrow.
  if (RunningAsRoot()) {
    // Each directory once, however it was named ("." and its full path).
    std::vector<std::string> dirs = {"."};
    for (const FileLookup& f : files_read) dirs.push_back(DirectoryOf(f.path));
    // Holds identities rather than path texts, so that two names of one directory count as the
    // same.
    std::vector<FileIdentity> warned;
    for (const std::string& dir : dirs) {
      const std::optional<FileIdentity> id = IdentityOfPath(dir);
      // The order matters: *id may be read once it is known to be set. A directory that cannot be
      // examined is passed over, and one that others cannot write is not remembered, which costs
      // no more than asking again.
      if (!id || std::find(warned.begin(), warned.end(), *id) != warned.end() ||
          !OtherUsersMayWrite(dir)) {
        continue;
      }
      warned.push_back(*id);
      r.Warning("the door would run as root in " + RealPath(dir) +
                ", which another user can write: that user can swap the "
                "door's or the BBS's files there for links; give the "
                "directory to root, writable by root alone");
    }
  }
  if (register_on) {
    // A register that does not exist yet has no lock to ask about.
    if (auto path = FindDosFile(kRegisterFileName, env)) {
      // A view of this moment: the lock may be released or taken right after. That is why a held
      // lock is a warning and does not make the node unready.
      if (const std::optional<long> holder = LockHolder(*path)) {
        r.Warning("the register " + std::string(kRegisterFileName) +
                  " is locked now by process " + std::to_string(*holder) +
                  ": a verified caller's register check would wait for it");
      }
    }
  }
  if (r.warnings().size() == warnings_before) {
    r.Line("no links, shared directories or held locks in the door's way");
  }
}

void DescribeCaller(Report& r, const CallerRecord& c) {
  r.Heading("Caller");
  r.Line("name: " + c.UserName);
  r.Line("node: " + std::to_string(c.NodeNumber));
  r.Line("time left: " + std::to_string(c.MinutesLeft) + " minutes");
  r.Line("security level: " + std::to_string(c.SecurityLevel));
  // The rate is kept as text, as it may be the word LOCAL instead of a number.
  r.Line("baud rate: " + c.BaudRate);
  if (c.UserName.empty()) {
    r.Problem("the drop file gives no caller name");
  }
  // Covers a negative count as well as 0.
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
  // The format is dereferenced further down, so an unknown kind must leave here. The caller's
  // details are then unknown too, and Check leaves out the sections that need them.
  if (!u.Format) {
    r.Problem("the drop file " + Quoted(u.DropFilePath) +
              " is of no kind the door reads (the end of its name must be " +
              DropFileFormatNames() + ")");
    return false;
  }
  // Reports a missing drop file itself, which the first case of the switch below relies on.
  ExaminePath(r, "drop file", u.DropFilePath, env, true);
  if (const std::optional<SetUpStop>& stop = u.Stop) {
    switch (stop->reason) {
      case SetUpStop::Reason::kMissingFile:
        // Speaks just when the missing file is a different one that the drop file depends on. If
        // it is the drop file itself, ExaminePath has already added the problem, and a second one
        // would count the same fault twice.
        if (const std::string& missing = stop->fault->subject();
            missing != u.DropFilePath) {
          r.Problem("the drop file needs " + Quoted(missing) +
                    ", which is missing (" +
                    WhereResolutionStops(ResolveDosName(missing, env)) + ")");
        }
        break;
      case SetUpStop::Reason::kReadFailure:
        // The stop may carry no message, so a general text stands in and the problem does not end
        // in a bare colon.
        r.Problem("reading the drop file the door would end at once: " +
                  (stop->message.empty() ? std::string("a read failure")
                                         : stop->message));
        break;
      default:
        // A location carried by the fault itself wins over the step recorded with the stop, being
        // the nearer of the two. The detail is left out together with its colon when it is empty.
        r.Problem("reading the drop file the door would stop with " +
                  ErrorAt(stop->fault->error_number(),
                          stop->fault->location().value_or(stop->location)) +
                  (stop->fault->Detail().empty()
                       ? ""
                       : ": " + stop->fault->Detail()));
        break;
    }
  } else if (u.Format->write != nullptr && !PcboardKind(u.Format->kind)) {
    // Written back at the end of every call, after the caller's verdict.
    const std::string path = ResolveDosName(u.DropFilePath, env);
    // Tried when start-up got through, the format has a writer and the kind is not one of
    // PCBoard's. A refusal is a warning, because the caller has been dealt with by the time the
    // write fails.
    if (const std::optional<Fault> refusal = ProbeReplaceTextFile(path)) {
      r.Warning("the door cannot write the drop file back: " +
                refusal->Detail() + "; every call would end with " +
                ErrorAt(refusal->error_number(), kWriteBackStep) +
                ", the drop file left as the BBS wrote it");
    } else {
      r.Line("the door may write it back");
    }
  }
  // Lists what start-up looked up, including names it did not find, so a sysop can see how each
  // DOS name was resolved.
  for (const auto& [dos, path] : DistinctFilesRead(u)) {
    r.Line("reads " + dos + (path != dos ? " -> " + path : "") +
           (NameKind(path) != FileKind::kMissing ? " (found)" : " (missing)"));
  }
  // Warnings and problems above do not matter here: the caller counts as known unless start-up
  // stopped.
  return !u.Stop;
}

// The kit's lines as start-up read them.
void DescribeKitLines(Report& r, const NodeSetUp& u, const Environment& env) {
  // Needs all four of the kit's lines; Check calls this after making sure of that.
  const std::string& line1 = u.KitLines[0];
  r.Line("line 1, drop file: " + Quoted(line1) +
         (u.DropFilePath != line1 ? " -> " + Quoted(u.DropFilePath) : ""));
  for (std::string_view variable : kLineOneVariables) {
    const std::string name(variable);
    const std::string marker = "%" + name + "%";
    // The line is upper-cased before the search, so the marker may be typed in any case. A
    // variable that is set but empty is accepted here, unlike one for a drive.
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
  // Replays the lines and any fault kept from start-up instead of opening the file again, so both
  // readings see the same content.
  ConfigLines lines(u.ConfigFilePath, u.DoorLines, u.DoorLinesFault);
  try {
    return ReadDoorConfig(lines);
  } catch (const Fault& fault) {
    // Other faults go on to the handler in Check, which reports the file as unreadable. With 4
    // lines before the door's own and 2 of those present, the text below says that the file has 6
    // lines.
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
  // Read once for the whole report, so the sections cannot disagree if a file changes meanwhile.
  const NodeSetUp u = ReadNodeSetUp(command_line, env, now);
  r.Title("qorvetta node check");
  r.Line("command line: " + command_line);
  r.Line("working directory: " + WorkingDirectory());

  // Both stay unset when their part cannot be read, and the sections further down that depend on
  // them are then left out.
  bool caller_known = false;
  std::optional<DoorConfig> door_lines;
  r.Heading("Configuration file");
  if (u.switches.ConfigFileName.empty()) {
    r.Problem("no configuration file on the command line");
  } else if (ExaminePath(r, "configuration file", u.switches.ConfigFileName,
                         env, true)) {
    try {
      // Fewer than four of the kit's lines means that start-up stopped while reading this file, so
      // the stop's fault tells why.
      if (u.KitLines.size() < 4) {
        const Fault& fault = *u.Stop->fault;
        // A file that is too short gets its own text. Any other fault is thrown to the handler
        // below, which gives its number and meaning.
        if (fault.error_number() != kInputPastEnd) throw fault;
        r.Problem("the configuration file has " +
                  std::to_string(u.KitLines.size()) +
                  " lines; the door needs at least 8 (the kit's 4, then its "
                  "own 4)");
      } else {
        DescribeKitLines(r, u, env);
        // LOCAL on the command line supplies the caller without a drop file, so the caller
        // sections can run.
        if (u.switches.Local) {
          caller_known = true;
          r.Heading("Drop file");
          r.Line(
              "none: local mode reads no drop file; the caller is SysOp "
              "with 999 minutes");
        } else {
          caller_known = CheckDropFile(r, u, env);
        }
        // Read even when the drop file failed, so that one run shows the mistakes in both.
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
    // The character set matters for text sent over a line, and local mode has none.
    if (!c.LocalMode) CheckCharset(r, env);
  }
  if (door_lines) CheckDoorLines(r, u, *door_lines, env);
  // With no caller known there is no node number either; 1 stands in, so that an activity log can
  // still be tried.
  const int node = caller_known ? c.NodeNumber : 1;
  // Stays false when the door's lines could not be read, and the register's files and lock are
  // then left out.
  const bool register_on = door_lines && door_lines->VerifierCheckOn();
  // This section and the two after it run whatever went wrong above, so a sysop need not mend one
  // mistake to see the next.
  CheckDoorFiles(r, env, node, register_on);
  CheckSafety(r, u, env, register_on);
  CheckConsole(r, u, env);
}

}  // namespace

bool CheckNode(const std::string& command_line, const Environment& env,
               const LocalTime& now, std::string& out) {
  // Adds to `out` and keeps whatever it already holds.
  Report r(out);
  Check(r, command_line, env, now);
  out += "\n";
  // Warnings are listed below but do not count: a node with three warnings and no problem is
  // ready.
  const bool ready = r.problems().empty();
  if (ready) {
    out += "The node is ready.\n";
  } else {
    out += std::to_string(r.problems().size()) +
           (r.problems().size() == 1 ? " problem" : " problems") +
           ": the node is not ready.\n";
    // Repeats each problem in the summary, where it can be found without searching the sections.
    for (const std::string& p : r.problems()) out += "  - " + p + "\n";
  }
  if (!r.warnings().empty()) {
    out += std::to_string(r.warnings().size()) +
           (r.warnings().size() == 1 ? " warning" : " warnings") + ":\n";
    for (const std::string& w : r.warnings()) out += "  - " + w + "\n";
  }
  return ready;
}

// The exit status serves scripts: 0 for a ready node, 1 for one with problems, 2 when no arguments
// were given and nothing was checked.
int RunNodeCheck(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintText(stderr,
              "usage: qorvetta --check CONFIG [LOCAL] [/FD] [/n | *n]\n");
    return 2;
  }
  std::string report;
  // The words are joined by JoinCommandLine, as main joins them for a real start, so both read the
  // same command line.
  const bool ready = CheckNode(JoinCommandLine(args), ProcessEnvironment(),
                               RealClock().Now(), report);
  PrintText(stdout, report);
  return ready ? 0 : 1;
}

}  // namespace qorvetta
