#include "door/outcome.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "door/node_files.h"
#include "kit/carrier_watch.h"
#include "kit/door_line.h"
#include "kit/show_file.h"
#include "platform/command_runner.h"
#include "platform/dos_names.h"
#include "platform/fault.h"

namespace qorvetta {

std::vector<std::string> UpgradeArguments(const std::string& user_name) {
  // Each blank ends a word; the batch file saw doubled blanks between the
  // parts of its command line, so empty words never reach it.
  std::vector<std::string> words;
  size_t start = 0;
  while (start < user_name.size()) {
    size_t end = user_name.find(' ', start);
    if (end == std::string::npos) end = user_name.size();
    if (end > start) words.push_back(user_name.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

int UpgradeOutputFd(const Session& s) { return StandardErrorOffTheLine(s); }

namespace {

// Why the wait for Upgrade.bat was given up.
enum class GaveUp { kNo, kCallerGone, kTold };

// The fault for an Upgrade.bat that could not be started: its "#!" line
// names no interpreter, or the program that was to run it (its interpreter,
// /bin/sh) could not be started.
Fault NotStarted(const std::vector<std::string>& argv, const std::string& batch,
                 int error) {
  if (argv.empty()) {
    Fault fault(ErrorNumberFromErrno(error), PathAsOpened(batch),
                "its #! line names no interpreter");
    fault.SetDoing("starting");
    return fault;
  }
  Fault fault(ErrorNumberFromErrno(error), argv[0], SystemReason(error));
  fault.SetDoing("starting " + PathAsOpened(batch) + " under");
  return fault;
}

// Runs Upgrade.bat with the caller's name as its words and writes to the
// log what became of it.
void RunUpgrade(Session& s, const std::string& batch, ActivityLog& log,
                const std::function<void()>& not_started) {
  const std::vector<std::string> argv =
      ScriptArgv(batch, UpgradeArguments(s.caller.UserName));
  // The line is watched while the script runs: a caller who hangs up leaves
  // it a few seconds more to finish, and a BBS that tells the door to end
  // ends the wait at once.
  GaveUp gave_up = GaveUp::kNo;
  std::optional<std::chrono::milliseconds> gone_at;
  auto keep_waiting = [&] {
    if (s.line.com.StopRequested()) {
      gave_up = GaveUp::kTold;
      return false;
    }
    const std::chrono::milliseconds now = s.clock().Monotonic();
    if (!gone_at && CallerGone(s)) gone_at = now;
    if (gone_at && now - *gone_at >= kUpgradeLimitCallerGone) {
      gave_up = GaveUp::kCallerGone;
      return false;
    }
    return true;
  };
  using End = CommandRunner::Result::End;
  // A "#!" line that names no interpreter: the kernel would not run it.
  const CommandRunner::Result run =
      argv.empty() ? CommandRunner::Result{End::kNotStarted, -1, ENOEXEC}
                   : s.runner().Run(argv, UpgradeOutputFd(s), kUpgradeLimit,
                                    keep_waiting);
  switch (run.end) {
    case End::kExited:
      log.WriteLine(
          "UPGRADE.BAT file has been executed. No way to know if it was "
          "successful.");
      // The sysop's script may say by its status that it did not do its work.
      if (run.status != 0) {
        log.WriteLine("UPGRADE.BAT ended with exit status " +
                      std::to_string(run.status));
      }
      return;
    case End::kStopped:
      log.WriteLine(gave_up == GaveUp::kTold
                        ? "UPGRADE.BAT stopped: the door was told to end"
                    : gave_up == GaveUp::kCallerGone
                        ? "UPGRADE.BAT stopped " +
                              std::to_string(kUpgradeLimitCallerGone.count()) +
                              " seconds after the caller left"
                        : "UPGRADE.BAT stopped: still running after " +
                              std::to_string(kUpgradeLimit.count()) +
                              " seconds");
      return;
    case End::kNotStarted:
      log.WriteLine("UPGRADE.BAT file could NOT be executed: " +
                    std::string(std::strerror(run.error)));
      log.WriteSeparator();
      if (not_started) not_started();
      throw NotStarted(argv, batch, run.error);
  }
}

}  // namespace

void Outcome(Session& s, bool check_failed, ActivityLog& log,
             const std::function<void()>& not_started) {
  if (!check_failed) {
    if (auto batch = FindDosRegularFile(kUpgradeScriptName, s.env())) {
      RunUpgrade(s, *batch, log, not_started);
    } else {
      log.WriteLine("UPGRADE.BAT file NOT FOUND");
    }
  }
  log.WriteSeparator();
  CarrierCheckpoint(s);

  std::string screen(check_failed ? kFailedScreenName : kVerifiedScreenName);
  if (ScreenExists(screen, s.env())) {
    ShowFile(s, screen);
  }
  log.Close();
}

}  // namespace qorvetta
