#include "door/verification_door.h"

#include <cerrno>
#include <chrono>
#include <new>
#include <optional>
#include <string>

#include "door/activity_log.h"
#include "door/checks.h"
#include "door/door_config.h"
#include "door/door_steps.h"
#include "door/node_files.h"
#include "door/outcome.h"
#include "door/register_log.h"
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
#include "platform/file_probe.h"
#include "platform/text_file.h"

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
              {.foreground = 15, .background = 1, .row = 1, .centre = true});
  DisplayText(s.out, "Presents", {.foreground = 14, .row = 3, .centre = true});
  std::string no_title;
  DrawBox(s.out, {5, 26, 9, 52, 0, 4, 1, 1, 4, 176, -1, 0, 0}, no_title);
  DisplayText(s.out, "QOR VETTA",
              {.foreground = 15, .background = 4, .row = 7, .centre = true});
  DrawBox(s.out, {13, 10, 18, 69, 2, 15, 0, 0, 0, 0, -1, 0, 0}, no_title);
  DisplayText(s.out,
              "Version: ^" + s.program.ProgramVersion +
                  "^     Version Date: ^" + s.program.VersionDate + "^",
              {.foreground = 11, .row = 16, .centre = true, .codes = true});
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number-entry loop, in the caller's number-entry step. Returns false
// when the caller ends the door (an empty entry, "-1", or the wait limit),
// else the ten digits in `entered`.
bool EnterNumber(Session& s, std::string& entered) {
  bool show_introduction = true;  // entry point A; B skips the file
  for (;;) {
    if (show_introduction && ScreenExists(kIntroductionScreenName, s.env())) {
      std::string name(kIntroductionScreenName);
      ShowFile(s, name);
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
                  .AutoEnter = true,
                  .Prompt = "",
                  .PromptForeground = 0,
                  .PromptBackground = 0,
                  .PromptRow = 0,
                  .PromptColumn = 0,
                  .Echo = true});
    CarrierCheckpoint(s);
    if (s.input.InputResult == "-1") return false;
    const std::string result = UpperCase(s.input.InputResult);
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

// Waits for the register's lock in growing pauses, watching the line; false
// once the limit has passed.
RegisterLockWait RegisterWait(Session& s) {
  return GrowingPauses(s.clock(), kRegisterLockLimit,
                       [&s](std::chrono::milliseconds pause) {
                         PauseWatchingCarrier(s, pause);
                       });
}

// The fault for a register that another process kept locked past the limit.
Fault RegisterKeptLocked(const std::string& path) {
  const std::optional<long> holder = LockHolder(path);
  Fault fault(kPermissionDenied, PathAsOpened(path),
              "another process" +
                  (holder ? " (process " + std::to_string(*holder) + ")"
                          : std::string()) +
                  " kept it locked for " +
                  std::to_string(kRegisterLockLimit.count() / 1000) +
                  " seconds",
              kRegisterBusy);
  fault.SetDoing("locking the register");
  return fault;
}

// QORUSED.LOG as the door writes it: a line for each number it adds, when it
// can. The log says who verified a number and when; the register alone
// decides the check, so a log that cannot be opened or written (a directory
// that takes no new file, a link in its place, a full disk) costs the caller
// nothing, and why its line is missing is kept for the activity log.
class VerifiedLog {
 public:
  // Opened as the door opens its own files: a regular file reached without
  // a link, created when missing, never waited on.
  explicit VerifiedLog(const std::string& path) {
    try {
      file_.emplace(path);
    } catch (const Fault& fault) {
      failure_ = fault;
    }
  }

  void WriteLine(const std::string& line) {
    if (!file_) return;
    try {
      file_->WriteLine(line);
    } catch (const Fault& fault) {
      failure_ = fault;
    }
  }

  // Why the line is not in the log, or nothing.
  const std::optional<Fault>& failure() const { return failure_; }

 private:
  std::optional<TextAppender> file_;
  std::optional<Fault> failure_;
};

// The checks in their fixed order, each its own step; the first failure goes
// to the outcome. True when a check failed (CheckFailed).
bool RunChecks(Session& s, const DoorConfig& config, const std::string& entered,
               ActivityLog& log) {
  DisplayText(s.out, " One Moment Please.......... ",
              {.foreground = 14, .row = 16, .centre = true});
  CarrierCheckpoint(s);

  StepInProgress step(s, kCallerIdStep);
  if (config.CallerIdCheckOn()) {
    if (!WhileDoing("reading the caller-ID log", [&] {
          return CallerIdLogCheck(config.CallerIdLogPath, entered, log,
                                  s.env());
        })) {
      return true;
    }
  } else {
    log.WriteLine("IM.LOG routine NOT executed based on CFG file entry");
  }
  CarrierCheckpoint(s);

  step.Begin(kDropPhoneStep);
  if (config.DropPhoneCheckOn()) {
    if (!DropFilePhoneCheck(s.caller.HomePhone, entered, log)) return true;
  } else {
    log.WriteLine("DOOR.SYS routine NOT executed based on CFG file entry");
  }
  CarrierCheckpoint(s);

  step.Begin(kVerifierStep);
  if (!config.VerifierCheckOn()) {
    log.WriteLine("KALIX001.LOG routine not executed based on CFG file entry");
    return false;
  }
  if (!WhileDoing("reading the verifier's log", [&] {
        return VerifierLogCheck(config.VerifierLogPath, entered, log, s.env());
      })) {
    return true;
  }
  CarrierCheckpoint(s);

  step.Begin(kRegisterStep);
  const std::string path = ResolveDosName(kRegisterFileName, s.env());
  // Who verified the number, and when: opened before the register's lock is
  // taken, written while it is held, so that the lines are in the order of
  // the records.
  VerifiedLog verified(ResolveDosName(kRegisterLogFileName, s.env()));
  const RegisterResult result =
      WhileDoing("adding the number to the register", [&] {
        return RegisterNumber(path, entered, RegisterWait(s), [&](int64_t) {
          verified.WriteLine(RegisterLogLine(RegisterLogEntryAt(
              s.Now(), s.caller.NodeNumber, s.caller.UserName, entered)));
        });
      });
  if (result == RegisterResult::kBusy) throw RegisterKeptLocked(path);
  if (result == RegisterResult::kPreviouslyUsed) {
    log.WriteLine("Telephone Number Previously Used !");
    return true;
  }
  log.WriteLine("QORUSED.DAT...... Telephone Number Added");
  if (const std::optional<Fault>& failure = verified.failure()) {
    log.WriteLine("QORUSED.LOG...... Line NOT Written: " + failure->Detail());
  }
  return false;
}

[[noreturn]] void EndDoor(Session& s) {
  StepInProgress step(s, kEndStep);
  CarrierCheckpoint(s);
  ClearScreen(s.out, 0);
  DoorExit(s, ExitMode::kGoodbye);
}

void HandleFault(Session& s, const Fault& fault) {
  try {
    ReportError(s, fault.error_number(),
                fault.location().value_or(s.Location()), fault.Cause());
  } catch (const ProgramEnd&) {
  } catch (const Fault&) {
    // The report itself failed; the program still ends.
  }
}

}  // namespace

void VerificationDoor(Session& s) {
  s.program.ProgramName = kProgramName;
  s.program.ProgramVersion = kProgramVersion;
  s.program.VersionDate = kVersionDate;
  DoorStart(s);

  StepInProgress step(s, kReadDoorLines);
  if (!s.ConfigFile) {
    throw Fault(kBadFileNumber, "the configuration file", "it is not open");
  }
  const DoorConfig config =
      WhileDoing("reading the door's lines of the configuration file",
                 [&] { return ReadDoorConfig(*s.ConfigFile); });
  s.ConfigFile.reset();
  CarrierCheckpoint(s);

  if (s.caller.DropFileKind == DropFileKind::kTribbsSys) s.caller.Color = true;
  s.caller.Ansi = true;

  step.Begin(kOpenActivityLog);
  ActivityLog log(
      ResolveDosName(ActivityLogName(s.caller.NodeNumber), s.env()));
  log.WriteLine(ActivityLogHeader(s.Now()));
  log.WriteLine("Caller: " + s.caller.UserName);
  CarrierCheckpoint(s);

  step.Begin(kBanner);
  ShowBanner(s);
  CarrierCheckpoint(s);
  PressEnter(s);
  CarrierCheckpoint(s);

  std::string entered;
  step.Begin(kNumberEntry);
  if (EnterNumber(s, entered)) {
    const bool check_failed = RunChecks(s, config, entered, log);
    step.Begin(kOutcomeStep);
    // A number added for a caller whose Upgrade.bat could not even start
    // has raised no account: it goes back out of the register, so that the
    // caller can verify again once the sysop has mended the script.
    const bool added = !check_failed && config.VerifierCheckOn();
    Outcome(s, check_failed, log, [&] {
      if (!added) return;
      const std::string path = ResolveDosName(kRegisterFileName, s.env());
      if (WhileDoing("taking the number back out of the register", [&] {
            return UnregisterNumber(path, entered, RegisterWait(s));
          }).removed()) {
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
    Fault fault(7, "", SystemReason(ENOMEM));
    fault.SetDoing("running the door");
    HandleFault(s, fault);
  }
  return 0;
}

}  // namespace qorvetta
