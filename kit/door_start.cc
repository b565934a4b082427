#include "kit/door_start.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "kit/carrier_watch.h"
#include "kit/charset_choice.h"
#include "kit/check_time.h"
#include "kit/config_lines.h"
#include "kit/door_line.h"
#include "kit/kit_steps.h"
#include "kit/report_error.h"
#include "kit/status_line.h"
#include "kit/waits.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/regular_file.h"

namespace qorvetta {

namespace {

[[noreturn]] void NoConfigurationFile(Session& s) {
  ClearLocalScreen(s);
  s.screens.local.Bell();
  ShowErrorBanner(s);
  s.screens.local.SetCursor(20, 20);
  s.screens.local.SetColour(12, 0);
  s.screens.local.TeletypeText("No Configuration file has been specified!");
  Delay(s, 3);
  throw ProgramEnd();
}

[[noreturn]] void UnknownDropFileKind(Session& s) {
  s.screens.local.Bell();
  s.screens.local.TeletypeText(
      "\r\n"
      "Configuration error!  You must specify the path to one of the "
      "following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.\r\n");
  Delay(s, 3);
  s.ConfigFile.reset();
  throw ProgramEnd();
}

// The line under the error in LINTEL.ERR for the missing drop file `fault`
// names: the file as line 1 spells it (the reader upper-cased its DOS name;
// case does not matter to the door), resolved, and why it is not there to
// be read ("looking for the drop file /srv/bbs/node1/DOOR.SYS: No such file
// or directory").
std::string MissingDropFileCause(const NodeSetUp& u, const Fault& fault,
                                 const Environment& env) {
  std::string name = fault.subject();
  if (!u.KitLines.empty()) {
    const std::string spelled =
        SubstituteEnvironment(TrimBlanks(u.KitLines[0]), env);
    if (UpperCase(spelled) == name) name = spelled;
  }
  const std::string path = PathAsOpened(ResolveDosName(name, env));
  return "looking for the drop file " + path + ": " +
         RegularFileProblem(path).value_or(SystemReason(ENOENT));
}

// A missing file: the local screen cleared, a bell, "Error reading System
// File!!" in light red at row 19, column 20, a 3-second wait that a local key
// ends, then ReportError with error 53 and `location`.
[[noreturn]] void ReportMissingSystemFile(Session& s, int location,
                                          const std::string& cause) {
  ClearLocalScreen(s);
  s.screens.local.Bell();
  s.screens.local.SetColour(12, 0);
  s.screens.local.SetCursor(19, 20);
  s.screens.local.TeletypeText("Error reading System File!!");
  DelayOrLocalKey(s, 3);
  ReportError(s, kFileNotFound, location, cause);
}

// A reader's own end: a beep, `message` at the current cursor position, and
// a 4-second wait that a local key ends early; without a message the end
// comes at once and silently.
[[noreturn]] void EndForReadFailure(Session& s, const std::string& message) {
  if (message.empty()) throw ProgramEnd();
  s.screens.local.Bell();
  s.screens.local.TeletypeText(message);
  DelayOrLocalKey(s, 4);
  throw ProgramEnd();
}

// Start-up's own end for what stopped the set-up, at the step it stopped in.
[[noreturn]] void StopStartUp(Session& s, StepInProgress& step,
                              const SetUpStop& stop) {
  step.Begin(stop.location);
  switch (stop.reason) {
    case SetUpStop::Reason::kNoConfigurationFile:
      NoConfigurationFile(s);
    case SetUpStop::Reason::kUnknownDropFileKind:
      UnknownDropFileKind(s);
    case SetUpStop::Reason::kMissingFile:
      ReportMissingSystemFile(
          s, stop.fault->location().value_or(stop.location),
          MissingDropFileCause(*s.setup(), *stop.fault, s.env()));
    case SetUpStop::Reason::kReadFailure:
      EndForReadFailure(s, stop.message);
    case SetUpStop::Reason::kFault:
      break;
  }
  throw *stop.fault;
}

}  // namespace

void DoorStart(Session& s) {
  // The DOS version test passes on this platform.
  StepInProgress step(s, kClockStep);
  const LocalTime now = s.Now();
  s.timers.DoorStartMinute = MinuteOfDay(now);
  if (s.setup() == nullptr) {
    s.GiveSetUp(ReadNodeSetUp(s.command_line(), s.env(), now));
  }
  const NodeSetUp& setup = *s.setup();

  step.Begin(kSwitchesStep);
  s.timers.LastActivity = SecondsOfDay(now);
  s.out.CursorRow = 1;
  s.out.CursorColumn = 1;
  s.line.IrqNumber = setup.switches.IrqNumber;
  s.line.FossilMode = setup.switches.FossilMode;

  step.Begin(kCommandLineStep);
  s.caller = setup.caller;
  if (!setup.ConfigFilePath.empty() && setup.KitLines.size() == 4) {
    s.ConfigFile = std::make_unique<ConfigLines>(
        setup.ConfigFilePath, setup.DoorLines, setup.DoorLinesFault,
        setup.LinesBeforeDoorLines);
  }
  if (setup.Stop) StopStartUp(s, step, *setup.Stop);

  step.Begin(kSetUpStep);
  CallerRecord& c = s.caller;
  // From here on every clearing of the screen repaints the status line.
  s.out.ShowStatusLine = [&s] { ShowStatusLine(s); };
  ShowStatusLine(s);
  s.out.CursorRow = std::clamp(s.screens.local.cursor_row(), 1, 23);
  s.out.CursorColumn = std::clamp(s.screens.local.cursor_column(), 1, 80);
  if (c.LocalMode) return;

  OpenDoorLine(s);
  ArmCarrierWatch(s);
  WatchTimeDuringSends(s);
  ChooseCallerCharset(s);
}

}  // namespace qorvetta
