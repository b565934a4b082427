#include "kit/door_exit.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "dropfiles/drop_files.h"
#include "dropfiles/numbers.h"
#include "kit/carrier_watch.h"
#include "kit/kit_steps.h"
#include "kit/report_error.h"
#include "kit/session_writer_host.h"
#include "kit/waits.h"
#include "output/display_text.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/fault.h"

namespace qorvetta {

namespace {

// How long the exit waits at most for the line to take the last screen.
constexpr std::chrono::milliseconds kLastScreenWait{1000};

// The blanks that centre `plain` on a row without ANSI: a text longer than
// 78 counts as 78, and a half rounds to the even neighbour.
std::string Pad(const std::string& plain) {
  const size_t length = std::min<size_t>(plain.size(), 78);
  const int64_t pad = RoundHalfEven((80.0 - static_cast<double>(length)) / 2);
  return std::string(static_cast<size_t>(pad), ' ');
}

// One goodbye line in `foreground`, its code character around the name.
void ShowGoodbyeLine(Session& s, const std::string& plain,
                     const std::string& coded, int foreground, bool new_line) {
  if (s.caller.Ansi) {
    DisplayText(s.out, coded,
                {.foreground = foreground,
                 .background = 0,
                 .new_line = new_line,
                 .centre = true,
                 .codes = true});
  } else {
    DisplayText(s.out, Pad(plain) + coded,
                {.foreground = foreground,
                 .background = 0,
                 .new_line = new_line,
                 .codes = true});
  }
}

// The goodbye lines. A carrier loss while they are sent is acted on at the
// checkpoints between them: the watch's own DoorExit then ends the door.
void ShowGoodbyeLines(Session& s) {
  NewLines(s.out, 1);
  CarrierCheckpoint(s);
  ShowGoodbyeLine(s, "Thank you for using " + s.program.ProgramName,
                  "Thank you for using ^" + s.program.ProgramName + "^", 14,
                  true);
  CarrierCheckpoint(s);
  NewLines(s.out, 1);
  CarrierCheckpoint(s);
  const std::string bbs = TrimBlanks(s.caller.BbsName);
  ShowGoodbyeLine(s, "Please wait while " + bbs + " RELOADS.",
                  "Please wait while |" + bbs + "| reloads.", 11, false);
  CarrierCheckpoint(s);
  DisplayText(s.out, " ",
              {.foreground = 15, .background = 0, .new_line = true});
  CarrierCheckpoint(s);
}

// Says in a writer's fault which file it was writing, by the path the sysop
// knows: the drop file, or PCBoard's users file.
void SayWhatTheWriterDid(Fault& fault, const Session& s) {
  const CallerRecord& c = s.caller;
  // The writers name a file by its DOS name or by the path it resolved to.
  auto is = [&](const std::string& dos_name) {
    return !dos_name.empty() &&
           (fault.subject() == dos_name ||
            fault.subject() == PathAsOpened(ResolveDosName(dos_name, s.env())));
  };
  const bool users_file = is(c.UsersFilePath);
  if (users_file || is(c.DropFilePath)) {
    fault.set_subject(PathAsOpened(ResolveDosName(fault.subject(), s.env())));
  }
  fault.SetDoing(users_file ? "writing PCBoard's users file back"
                            : "writing the drop file back");
}

void WriteBack(Session& s) {
  // Once per run, whichever road reaches the end first.
  if (s.DropFileWrittenBack) return;
  s.DropFileWrittenBack = true;
  SessionWriterHost host(s);
  bool written = false;
  try {
    written = WriteBackDropFile(s.caller, host);
  } catch (Fault& fault) {
    SayWhatTheWriterDid(fault, s);
    throw;
  }
  if (written) return;
  s.screens.local.Bell();
  ClearLocalScreen(s);
  ShowErrorBanner(s);
  s.screens.local.SetCursor(20, 20);
  s.screens.local.SetColour(12, 0);
  s.screens.local.TeletypeText("Error writing System File!!");
  Delay(s, 4);
}

}  // namespace

void DoorExit(Session& s, ExitMode mode) {
  StepInProgress step(s, kGoodbyeStep);
  // The goodbye goes out whatever the time.
  s.line.com.SetSendTimeLimit(nullptr);
  s.ConfigFile.reset();
  if (s.CommandLineLocal()) {
    // A local run read no drop file and writes none.
    s.screens.local.TeletypeText("\r\nReturning you to DOS\r\n");
  } else {
    if (mode == ExitMode::kGoodbye) ShowGoodbyeLines(s);
    step.Begin(kWriteBackStep);
    WriteBack(s);
  }
  step.Begin(kReleaseStep);
  if (!s.caller.LocalMode) {
    // A BBS may stop relaying the line the moment the door exits.
    s.line.com.ComDrain(kLastScreenWait);
    s.line.com.ComClose();
  }
  s.ConfigFile.reset();
  throw ProgramEnd();
}

}  // namespace qorvetta
