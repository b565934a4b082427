#include "door/verification_door.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "door/activity_log.h"
#include "door/checks.h"
#include "door/door_config.h"
#include "door/outcome.h"
#include "door/used_register.h"
#include "kit/carrier_watch.h"
#include "kit/door_exit.h"
#include "kit/door_start.h"
#include "kit/input_line.h"
#include "kit/prompts.h"
#include "kit/report_error.h"
#include "kit/show_file.h"
#include "kit/waits.h"
#include "output/box.h"
#include "output/display_text.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/fault_locations.h"

namespace qorvetta {

namespace {

// Paints an empty input field: the fill character (0 means 254) repeated,
// then a blank in colour 7 at its start, where the cursor is left.
void DrawInputField(Session& s, int fill, int length, int row, int column,
                    int colour) {
  const char c = static_cast<char>(fill == 0 ? 254 : fill);
  DisplayText(s.out, std::string(static_cast<size_t>(length), c),
              {.foreground = colour, .row = row, .column = column});
  DisplayText(s.out, " ", {.foreground = 7, .row = row, .column = column});
  DisplayText(s.out, "", {.foreground = 7, .row = row, .column = column});
}

void ShowBanner(Session& s) {
  ClearScreen(s.out, 0);
  DisplayText(s.out, " V O R A N T E   D O O R   S O F T W A R E ",
              {.foreground = 15, .background = 1, .row = 1, .centre = 1});
  DisplayText(s.out, "Presents", {.foreground = 14, .row = 3, .centre = 1});
  std::string no_title;
  DrawBox(s.out, {5, 26, 9, 52, 0, 4, 1, 1, 4, 176, -1, 0, 0}, no_title);
  DisplayText(s.out, "QOR VETTA",
              {.foreground = 15, .background = 4, .row = 7, .centre = 1});
  DrawBox(s.out, {13, 10, 18, 69, 2, 15, 0, 0, 0, 0, -1, 0, 0}, no_title);
  DisplayText(s.out,
              "Version: ^" + s.ProgramVersion + "^     Version Date: ^" +
                  s.VersionDate + "^",
              {.foreground = 11, .row = 16, .centre = 1, .codes = 1});
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number-entry loop. Returns false when the caller ends the door (an
// empty entry, "-1", or the wait limit), else the ten digits in `entered`.
bool EnterNumber(Session& s, std::string& entered) {
  bool show_introduction = true;  // entry point A; B skips the file
  for (;;) {
    s.Location = kNumberEntry;
    if (show_introduction && ScreenExists("QORVETTA.TXT", s.env())) {
      std::string name = "QORVETTA.TXT";
      ShowFile(s, name, /*pause_at_end=*/true, /*clear_first=*/true);
    }
    CarrierCheckpoint(s);
    ClearScreen(s.out, 0);
    std::string no_title;
    DrawBox(s.out, {5, 10, 12, 60, 0, 4, 1, 0, 0, 0, -1, 0, 0}, no_title);
    DisplayText(s.out, " Enter Your Telephone Number (NUMERIC   ONLY!) ",
                {.foreground = 15, .background = 4, .row = 7, .column = 12});
    // The line's input emptied as the field goes out: an Enter pressed
    // again at the banner or the introduction before this screen was seen
    // must not end the door as an empty number.
    DiscardTypeAhead(s, [&] { DrawInputField(s, 0, 10, 10, 30, 11); });
    CarrierCheckpoint(s);
    InputLine(s, {.MaxLength = 10,
                  .TimeLimitSeconds = kInputWaitLimit,
                  .EchoForeground = 14,
                  .EchoBackground = 0,
                  .AutoEnter = 1,
                  .Prompt = "",
                  .PromptForeground = 0,
                  .PromptBackground = 0,
                  .PromptRow = 0,
                  .PromptColumn = 0,
                  .Echo = 1});
    CarrierCheckpoint(s);
    if (s.InputResult == "-1") return false;
    const std::string result = UpperCase(s.InputResult);
    if (result.empty()) return false;
    if (result.size() != 10) {
      show_introduction = true;
      continue;
    }
    if (!AllDigits(result)) {
      show_introduction = false;
      continue;
    }
    entered = result;
    return true;
  }
}

// How long another process may keep the register locked before the door
// gives up: far longer than any node's look-up and append (milliseconds even
// for millions of records, and a queue of nodes behind it), short enough
// that a caller left waiting at "One Moment Please" is not held for long.
constexpr std::chrono::milliseconds kRegisterLockLimit{10000};

// Waits for the register's lock in growing pauses, from a millisecond to a
// tenth of a second, watching the line; false once the limit has passed.
RegisterLockWait RegisterWait(Session& s) {
  const auto give_up = s.clock().Monotonic() + kRegisterLockLimit;
  return [&s, give_up, pause = std::chrono::milliseconds(1)]() mutable {
    if (s.clock().Monotonic() >= give_up) return false;
    PauseWatchingCarrier(s, pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
    return true;
  };
}

// The checks in their fixed order; the first failure goes to the outcome.
// True when a check failed (CheckFailed).
bool RunChecks(Session& s, const DoorConfig& config, const std::string& entered,
               ActivityLog& log) {
  DisplayText(s.out, " One Moment Please.......... ",
              {.foreground = 14, .row = 16, .centre = 1});
  CarrierCheckpoint(s);

  s.Location = kCallerIdStep;
  if (config.CallerIdCheckOn()) {
    if (!CallerIdLogCheck(config.CallerIdLogPath, entered, log, s.env())) {
      return true;
    }
  } else {
    log.WriteLine("IM.LOG routine NOT executed based on CFG file entry");
  }
  CarrierCheckpoint(s);

  s.Location = kDropPhoneStep;
  if (config.DropPhoneCheckOn()) {
    if (!DropFilePhoneCheck(s.caller.HomePhone, entered, log)) return true;
  } else {
    log.WriteLine("DOOR.SYS routine NOT executed based on CFG file entry");
  }
  CarrierCheckpoint(s);

  s.Location = kVerifierStep;
  if (!config.VerifierCheckOn()) {
    log.WriteLine("KALIX001.LOG routine not executed based on CFG file entry");
    return false;
  }
  if (!VerifierLogCheck(config.VerifierLogPath, entered, log, s.env())) {
    return true;
  }
  CarrierCheckpoint(s);

  s.Location = kRegisterStep;
  const std::string path = ResolveDosName("QORUSED.DAT", s.env());
  const RegisterResult result = RegisterNumber(path, entered, RegisterWait(s));
  if (result == RegisterResult::kBusy) {
    throw Fault(kPermissionDenied, path + " kept locked", kRegisterBusy);
  }
  if (result == RegisterResult::kPreviouslyUsed) {
    log.WriteLine("Telephone Number Previously Used !");
    return true;
  }
  log.WriteLine("QORUSED.DAT...... Telephone Number Added");
  return false;
}

[[noreturn]] void EndDoor(Session& s) {
  s.Location = kEndStep;
  CarrierCheckpoint(s);
  ClearScreen(s.out, 0);
  DoorExit(s, ExitMode::kGoodbye);
}

void HandleFault(Session& s, const Fault& fault) {
  try {
    ReportError(s, fault.error_number(), fault.location().value_or(s.Location));
  } catch (const ProgramEnd&) {
  } catch (const Fault&) {
    // The report itself failed; the program still ends.
  }
}

}  // namespace

void VerificationDoor(Session& s) {
  s.ProgramName = kProgramName;
  s.ProgramVersion = kProgramVersion;
  s.VersionDate = kVersionDate;
  DoorStart(s);

  s.Location = kReadDoorLines;
  if (!s.ConfigFile) throw Fault(kBadFileNumber, "configuration file");
  const DoorConfig config = ReadDoorConfig(*s.ConfigFile);
  s.ConfigFile.reset();
  CarrierCheckpoint(s);

  if (s.caller.DropFileKind == kTribbsSys) s.caller.Color = -1;
  if (s.caller.Ansi == 0) s.caller.Ansi = -1;

  s.Location = kOpenActivityLog;
  ActivityLog log(
      ResolveDosName(ActivityLogName(s.caller.NodeNumber), s.env()));
  log.WriteLine(ActivityLogHeader(s.Now()));
  log.WriteLine("Caller: " + s.caller.UserName);
  CarrierCheckpoint(s);

  s.Location = kBanner;
  ShowBanner(s);
  CarrierCheckpoint(s);
  PressEnter(s);
  CarrierCheckpoint(s);

  std::string entered;
  if (EnterNumber(s, entered)) {
    const bool check_failed = RunChecks(s, config, entered, log);
    s.Location = kOutcomeStep;
    // A number added for a caller whose Upgrade.bat could not even start
    // has raised no account: it goes back out of the register, so that the
    // caller can verify again once the sysop has mended the script.
    const bool added = !check_failed && config.VerifierCheckOn();
    Outcome(s, check_failed, log, [&] {
      if (!added) return;
      const std::string path = ResolveDosName("QORUSED.DAT", s.env());
      if (UnregisterNumber(path, entered, RegisterWait(s))) {
        log.WriteLine("QORUSED.DAT...... Telephone Number Removed");
      }
    });
  }
  log.Close();
  EndDoor(s);
}

int RunDoor(Session& s) {
  try {
    VerificationDoor(s);
  } catch (const Fault& fault) {
    HandleFault(s, fault);
  } catch (const ProgramEnd&) {
  } catch (const std::bad_alloc&) {
    HandleFault(s, Fault(7, "memory"));
  }
  return 0;
}

}  // namespace qorvetta
