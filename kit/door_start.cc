#include "kit/door_start.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dropfiles/drop_files.h"
#include "dropfiles/numbers.h"
#include "dropfiles/read_drop_file.h"
#include "kit/carrier_watch.h"
#include "kit/door_line.h"
#include "kit/report_error.h"
#include "kit/session_drop_file_host.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/text_file.h"
#include "screen/display_text.h"

namespace qorvetta {

namespace {

// Locations of start-up's steps, reported with a fault that carries none.
enum StartLocation {
  kClockStep = 1,        // the DOS check and the timers
  kSwitchesStep = 2,     // the activity clock, the interrupt line, "/FD"
  kCommandLineStep = 3,  // the configuration file's name, "LOCAL"
  kConfigurationStep = 10,
  kPcboardSysStep = 11,
  kUsersSysStep = 12,
  kDoorSysStep = 13,
  kCallinfoStep = 14,
  kDorinfoStep = 16,
  kSfdoorsStep = 17,
  kUserinfoStep = 18,
  kGtuserTribbsStep = 19,
  kSetUpStep = 21,  // local mode, the configuration error, steps 10 to 15
};

constexpr uint16_t kFossilPresent = 0x1954;

// The command line's words. Any white space separates them, as it does for
// Session::CommandLineLocal, so start-up and exit agree on "LOCAL".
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

// The kit's four lines of the configuration file.
struct KitLines {
  std::string DropFilePath;  // trimmed, upper-cased, substituted
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
};

// Opens the configuration file as channel 1 and reads the kit's four lines;
// a file that ends first is Fault 62.
KitLines OpenConfigurationFile(Session& s) {
  s.ConfigFile =
      std::make_unique<TextReader>(ResolveDosName(s.ConfigFileName, s.env()));
  TextReader& file = *s.ConfigFile;
  KitLines lines;
  lines.DropFilePath = SubstituteEnvironment(
      UpperCase(TrimBlanks(file.ReadLineOrFault())), s.env());
  lines.BbsName = TrimBlanks(file.ReadLineOrFault());
  lines.SysopFirstName = TrimBlanks(file.ReadLineOrFault());
  lines.SysopLastName = TrimBlanks(file.ReadLineOrFault());
  return lines;
}

// GTUSER.BBS's two extra lines, each read only when the file has more.
std::optional<std::string> ReadExtraLine(Session& s) {
  if (s.ConfigFile->AtEnd()) return std::nullopt;
  return s.ConfigFile->ReadLine();
}

void SetUpLocalMode(Session& s, const LocalTime& now) {
  CallerRecord& c = s.caller;
  c.UserName = "SysOp";
  c.FirstName = "SysOp";
  c.MinutesLeft = 999;
  c.TimesOn = 1;
  c.BbsName = "Local";
  c.ComPortNumber = 1;
  c.LocalMode = 1;
  c.NodeNumber = 1;
  c.LocalScreen = -1;
  c.LogonTime = ClockHhMm(now);
  c.LogonMinute = MinuteOfDay(now);
  c.LastCallDate = DateMmDdYyDigits(now);
  c.BaudRate = "LOCAL";
  c.PortRate = "LOCAL";
  c.Ansi = -1;
  c.Color = -1;
}

[[noreturn]] void NoConfigurationFile(Session& s) {
  ClearLocalScreen(s);
  s.local.Bell();
  ShowErrorBanner(s);
  s.local.SetCursor(20, 20);
  s.local.SetColour(12, 0);
  s.local.TeletypeText("No Configuration file has been specified!");
  Delay(s, 3);
  throw ProgramEnd();
}

[[noreturn]] void UnknownDropFileKind(Session& s) {
  s.Location = kSetUpStep;
  s.local.Bell();
  s.local.TeletypeText(
      "\r\n"
      "Configuration error!  You must specify the path to one of the "
      "following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.\r\n");
  Delay(s, 3);
  s.ConfigFile.reset();
  throw ProgramEnd();
}

// The location each kind's reading is reported at.
struct ReaderEntry {
  Int kind;
  int location;
};

constexpr std::array<ReaderEntry, 10> kReaders{{
    {kPcboardSys, kPcboardSysStep},
    {kUsersSys, kUsersSysStep},
    {kDoorSys, kDoorSysStep},
    {kCallinfoBbs, kCallinfoStep},
    {kDorinfoDef, kDorinfoStep},
    {kSfdoorsDat, kSfdoorsStep},
    {kUserinfoDat, kUserinfoStep},
    {kGtuserBbs, kGtuserTribbsStep},
    {kTribbsSys, kGtuserTribbsStep},
    {kDoor32Sys, kGtuserTribbsStep},
}};

void RunDropFileReader(Session& s) {
  const Int kind = DropFileKindForPath(s.caller.DropFilePath);
  const auto entry =
      std::find_if(kReaders.begin(), kReaders.end(),
                   [kind](const ReaderEntry& e) { return e.kind == kind; });
  if (entry == kReaders.end()) UnknownDropFileKind(s);
  s.Location = entry->location;
  SessionDropFileHost host(s);
  s.caller.StartSecurityLevel = 0;
  ReadDropFile(kind, s.caller, host, [&s] { return ReadExtraLine(s); });
  if (s.caller.StartSecurityLevel == 0) {
    s.caller.StartSecurityLevel = s.caller.SecurityLevel;
  }
}

// In local mode no drop file is read, but the door's own lines follow the
// kit's in the same file: the kit's lines are passed over.
void SkipKitLines(Session& s) {
  const KitLines lines = OpenConfigurationFile(s);
  if (DropFileKindForPath(lines.DropFilePath) == kGtuserBbs) {
    ReadExtraLine(s);
    ReadExtraLine(s);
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
    if (word == "/FD") switches.FossilMode = 1;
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

std::string SubstituteEnvironment(const std::string& line,
                                  const Environment& env) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4>
      kTokens{{{"%PCBDRIVE%", "PCBDRIVE"},
               {"%PCBDIR%", "PCBDIR"},
               {"%PCBNODE%", "PCBNODE"},
               {"%WCNODEID%", "WCNODEID"}}};
  std::string result = line;
  for (const auto& [token, variable] : kTokens) {
    const size_t at = result.find(token);
    if (at == std::string::npos) continue;
    result.replace(at, token.size(), env.GetOr(variable));
  }
  return result;
}

void DoorStart(Session& s) {
  // The DOS version test passes on this platform.
  s.Location = kClockStep;
  const LocalTime now = s.Now();
  s.SysopTimeAdjust = 0;
  s.DoorStartMinute = MinuteOfDay(now);

  s.Location = kSwitchesStep;
  s.LastActivity = SecondsOfDay(now);
  s.out.CursorRow = 1;
  s.out.CursorColumn = 1;
  const CommandLineSwitches switches = ParseCommandLine(s.CommandLine, s.env());
  s.IrqNumber = switches.IrqNumber;
  s.FossilMode = switches.FossilMode;

  s.Location = kCommandLineStep;
  s.ConfigFileName = TrimBlanks(switches.ConfigFileName);
  if (switches.Local) {
    s.Location = kSetUpStep;
    SetUpLocalMode(s, now);
    s.Location = kConfigurationStep;
    SkipKitLines(s);
  } else {
    if (s.ConfigFileName.empty()) NoConfigurationFile(s);
    s.Location = kConfigurationStep;
    KitLines lines = OpenConfigurationFile(s);
    CallerRecord& c = s.caller;
    c.DropFilePath = std::move(lines.DropFilePath);
    c.BbsName = std::move(lines.BbsName);
    c.SysopFirstName = std::move(lines.SysopFirstName);
    c.SysopLastName = std::move(lines.SysopLastName);
    c.SysopName = c.SysopFirstName + " " + c.SysopLastName;
    RunDropFileReader(s);
  }

  s.Location = kSetUpStep;
  CallerRecord& c = s.caller;
  if (c.FirstName.empty()) {
    if (const size_t blank = c.UserName.find(' '); blank != std::string::npos) {
      c.FirstName = c.UserName.substr(0, blank);
    }
  }
  c.LocalMode = c.BaudRate == "LOCAL" ? 1 : 0;

  // From here on every clearing of the screen repaints the status line.
  s.out.ShowStatusLine = [&s] { ShowStatusLine(s); };
  ShowStatusLine(s);
  s.out.CursorRow = std::clamp(s.local.cursor_row(), 1, 23);
  s.out.CursorColumn = std::clamp(s.local.cursor_column(), 1, 80);
  if (c.LocalMode == 1) return;

  OpenDoorLine(s);
  ArmCarrierWatch(s);
}

}  // namespace qorvetta
