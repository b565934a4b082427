#include "kit/node_set_up.h"

#include <array>
#include <cerrno>
#include <new>
#include <string_view>
#include <utility>

#include "dropfiles/numbers.h"
#include "kit/kit_steps.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/file_probe.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

namespace qorvetta {

namespace {

// The lines kept after the kit's: more than any door reads, few enough that a
// configuration path naming some huge file costs nothing.
constexpr size_t kDoorLinesKept = 16;

// The command line's words; any white space separates them.
std::vector<std::string_view> BlankSeparatedWords(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(kBlanks, pos);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(kBlanks, start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

void SetUpLocalCaller(CallerRecord& c, const LocalTime& now) {
  c.UserName = "SysOp";
  c.FirstName = "SysOp";
  c.MinutesLeft = 999;
  c.TimesOn = 1;
  c.BbsName = "Local";
  c.ComPortNumber = 1;
  c.LocalMode = true;
  c.NodeNumber = 1;
  c.LocalDisplayOn = true;
  c.LogonTime = ClockHhMm(now);
  c.LogonMinute = MinuteOfDay(now);
  c.LastCallDate = DateMmDdYyDigits(now);
  c.BaudRate = "LOCAL";
  c.PortRate = "LOCAL";
  c.Ansi = true;
  c.Color = true;
}

// The readers' view of the node while the set-up is read: names resolve as
// the door resolves them; a missing file and every file opened are noted,
// and nothing is shown.
class SetUpHost : public DropFileReaderHost {
 public:
  SetUpHost(const Environment& env, const LocalTime& now, NodeSetUp& setup)
      : env_(env), now_(now), setup_(setup) {}

  void CheckSystemFile(const std::string& dos_path, int location) override {
    if (DosFileExists(dos_path, env_)) return;
    missing = true;
    throw Fault(kFileNotFound, dos_path, location);
  }
  std::string Resolve(const std::string& dos_path) override {
    std::string path = ResolveDosName(dos_path, env_);
    setup_.FilesRead.push_back({dos_path, path});
    return path;
  }
  LocalTime Now() override { return now_; }
  const Environment& env() override { return env_; }

  bool missing = false;

 private:
  const Environment& env_;
  LocalTime now_;
  NodeSetUp& setup_;
};

// The configuration file, counting the lines taken from it.
class ConfigReader {
 public:
  explicit ConfigReader(const std::string& path) : file_(path) {}
  std::string NextOrFault() {
    std::string line = file_.ReadLineOrFault();
    ++count_;
    return line;
  }
  // GTUSER.BBS's two extra lines: each read only when the file has more.
  std::optional<std::string> NextIfAny() {
    if (file_.AtEnd()) return std::nullopt;
    std::optional<std::string> line = file_.ReadLine();
    if (line) ++count_;
    return line;
  }
  std::optional<std::string> Next() { return file_.ReadLine(); }
  int count() const { return count_; }

 private:
  TextReader file_;
  int count_ = 0;
};

constexpr const char* kReadingConfiguration = "reading the configuration file";

// The path that the reader's DOS name `dos_name` resolved to, or the name
// itself when it resolved none.
std::string ResolvedAs(const NodeSetUp& u, const std::string& dos_name) {
  for (const FileLookup& file : u.FilesRead) {
    if (file.dos_name == dos_name) return file.path;
  }
  return dos_name;
}

// Says in a reader's fault which file it was reading, by the path the
// sysop knows: the drop file, PCBoard's PCBOARD.DAT and users file, or the
// configuration file (GTUSER.BBS's lines in it).
void SayWhatTheReaderDid(Fault& fault, const NodeSetUp& u) {
  fault.set_subject(PathAsOpened(ResolvedAs(u, fault.subject())));
  const CallerRecord& c = u.caller;
  const std::string& file = fault.subject();
  auto is = [&](const std::string& dos_name) {
    return !dos_name.empty() && file == PathAsOpened(ResolvedAs(u, dos_name));
  };
  if (file == PathAsOpened(u.ConfigFilePath)) {
    fault.SetDoing(kReadingConfiguration);
  } else if (is(c.PcbDatPath)) {
    fault.SetDoing("reading PCBoard's PCBOARD.DAT");
  } else if (is(c.UsersFilePath)) {
    fault.SetDoing("reading PCBoard's users file");
  } else if (is(c.DropFilePath) || file.empty()) {
    fault.SetDoing("reading the drop file");
  } else {
    // A file the reader takes from beside the drop file (PCBOARD.SYS beside
    // USERS.SYS, DOOR.SYS beside USERINFO.DAT).
    fault.SetDoing("reading " + file.substr(file.rfind('/') + 1) +
                   " beside the drop file");
  }
}

void ReadDoorLines(ConfigReader& config, NodeSetUp& u) {
  u.LinesBeforeDoorLines = config.count();
  try {
    while (u.DoorLines.size() < kDoorLinesKept) {
      std::optional<std::string> line = config.Next();
      if (!line) break;
      u.DoorLines.push_back(*std::move(line));
    }
  } catch (Fault& fault) {
    fault.SetDoing(kReadingConfiguration);
    u.DoorLinesFault = fault;
  }
}

void ReadDropFileInto(NodeSetUp& u, ConfigReader& config,
                      const Environment& env, const LocalTime& now) {
  CallerRecord& c = u.caller;
  SetUpHost host(env, now, u);
  c.StartSecurityLevel = 0;
  std::optional<ReadFailure> failure;
  try {
    failure = u.Format->read(c, host, [&config] { return config.NextIfAny(); });
  } catch (Fault& fault) {
    if (!host.missing) SayWhatTheReaderDid(fault, u);
    u.Stop = SetUpStop{host.missing ? SetUpStop::Reason::kMissingFile
                                    : SetUpStop::Reason::kFault,
                       u.Format->start_location,
                       fault,
                       {}};
    return;
  }
  if (failure) {
    u.Stop =
        SetUpStop{SetUpStop::Reason::kReadFailure, u.Format->start_location,
                  std::nullopt, std::move(failure->message)};
    return;
  }
  if (c.StartSecurityLevel == 0) c.StartSecurityLevel = c.SecurityLevel;
}

void Read(NodeSetUp& u, int& location, const std::string& command_line,
          const Environment& env, const LocalTime& now) {
  location = kSwitchesStep;
  u.switches = ParseCommandLine(command_line, env);
  location = kCommandLineStep;
  CallerRecord& c = u.caller;
  if (u.switches.Local) {
    location = kSetUpStep;
    SetUpLocalCaller(c, now);
  } else if (u.switches.ConfigFileName.empty()) {
    u.Stop = SetUpStop{
        SetUpStop::Reason::kNoConfigurationFile, location, std::nullopt, {}};
    return;
  }

  location = kConfigurationStep;
  u.ConfigFilePath = ResolveDosName(u.switches.ConfigFileName, env);
  // A FIFO or a device would hold open() for ever.
  if (PathKind(u.ConfigFilePath) == FileKind::kOther) {
    throw Fault(kPathFileAccessError, u.ConfigFilePath,
                RegularFileProblem(u.ConfigFilePath).value_or(""));
  }
  ConfigReader config(u.ConfigFilePath);
  while (u.KitLines.size() < 4) u.KitLines.push_back(config.NextOrFault());
  u.DropFilePath =
      SubstituteEnvironment(UpperCase(TrimBlanks(u.KitLines[0])), env);
  u.Format = DropFileFormatForPath(u.DropFilePath);

  if (u.switches.Local) {
    // No drop file is read, but the door's own lines follow the kit's in the
    // same file: GTUSER.BBS's two are passed over.
    if (u.Format && u.Format->kind == DropFileKind::kGtuserBbs) {
      config.NextIfAny();
      config.NextIfAny();
    }
  } else {
    c.DropFilePath = u.DropFilePath;
    c.BbsName = TrimBlanks(u.KitLines[1]);
    c.SysopFirstName = TrimBlanks(u.KitLines[2]);
    c.SysopLastName = TrimBlanks(u.KitLines[3]);
    c.SysopName = c.SysopFirstName + " " + c.SysopLastName;
    if (!u.Format) {
      u.Stop = SetUpStop{SetUpStop::Reason::kUnknownDropFileKind,
                         kSetUpStep,
                         std::nullopt,
                         {}};
    } else {
      location = u.Format->start_location;
      ReadDropFileInto(u, config, env, now);
    }
  }
  ReadDoorLines(config, u);
  if (u.Stop) return;

  location = kSetUpStep;
  if (c.FirstName.empty()) {
    if (const size_t blank = c.UserName.find(' '); blank != std::string::npos) {
      c.FirstName = c.UserName.substr(0, blank);
    }
  }
  c.LocalMode = c.BaudRate == "LOCAL";
  // A BBS may write "local" for a caller on a line (WWIV on Linux writes
  // DOOR32.SYS comm type 0 for every caller): a line the sysop names on the
  // command line or in the environment wins.
  if (c.LocalMode && !u.switches.Local &&
      (u.switches.FossilMode || SocketFromEnvironment(env))) {
    c.LocalMode = false;
    u.LineNamedOverLocal = true;
    // The caller is on that line: the status line shows the speed the drop
    // file gave, not "LOCAL".
    if (NumericValue(c.BaudRateText) > 0) c.BaudRate = c.BaudRateText;
  }
}

}  // namespace

CommandLineSwitches ParseCommandLine(const std::string& command_line,
                                     const Environment& env) {
  const std::string line = UpperCase(command_line);
  const std::vector<std::string_view> words = BlankSeparatedWords(line);
  CommandLineSwitches switches;
  if (words.empty()) return switches;
  switches.ConfigFileName = std::string(words[0]);
  // Switches are whole words: a path such as /usr/local/door.cfg holds
  // "LOCAL" and "/" without meaning either.
  bool irq_seen = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "LOCAL") switches.Local = true;
    if (word == "/FD") switches.FossilMode = true;
    if (i == 0 || irq_seen) continue;
    if (word.front() == '/' || word.front() == '*') {
      irq_seen = true;
      switches.IrqNumber = word.find("%IRQ%") != std::string_view::npos
                               ? NumericValue32(env.GetOr("IRQ"))
                               : NumericValue32(word.substr(1, 2));
    }
  }
  return switches;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string command_line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) command_line += ' ';
    command_line += args[i];
  }
  return command_line;
}

std::string SubstituteEnvironment(const std::string& line,
                                  const Environment& env) {
  std::string result = line;
  for (std::string_view variable : kLineOneVariables) {
    const std::string token = "%" + std::string(variable) + "%";
    const size_t at = result.find(token);
    if (at == std::string::npos) continue;
    result.replace(at, token.size(), env.GetOr(variable));
  }
  return result;
}

std::optional<int> SocketFromEnvironment(const Environment& env) {
  const std::string text = TrimBlanks(env.GetOr("LINTEL_SOCKET"));
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(text);
}

NodeSetUp ReadNodeSetUp(const std::string& command_line, const Environment& env,
                        const LocalTime& now) {
  NodeSetUp u;
  int location = kSwitchesStep;
  try {
    Read(u, location, command_line, env, now);
  } catch (Fault& fault) {
    if (location == kConfigurationStep) {
      fault.SetDoing(kReadingConfiguration);
      // The name as the command line spells it (case does not matter to
      // the door).
      const std::vector<std::string_view> words =
          BlankSeparatedWords(command_line);
      if (!words.empty() && fault.subject() == PathAsOpened(u.ConfigFilePath)) {
        fault.set_subject(
            PathAsOpened(ResolveDosName(std::string(words[0]), env)));
      }
    }
    u.Stop = SetUpStop{SetUpStop::Reason::kFault, location, fault, {}};
  } catch (const std::bad_alloc&) {
    Fault fault(7, "", SystemReason(ENOMEM));
    fault.SetDoing("reading the node's set-up");
    u.Stop = SetUpStop{SetUpStop::Reason::kFault, location, fault, {}};
  }
  return u;
}

}  // namespace qorvetta
