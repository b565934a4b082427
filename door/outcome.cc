#include "door/outcome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "kit/carrier_watch.h"
#include "kit/door_line.h"
#include "kit/show_file.h"
#include "platform/dos_names.h"

namespace qorvetta {

std::vector<std::string> UpgradeArguments(const std::string& user_name) {
  // Each blank ends a word; the batch file saw doubled blanks between the
  // parts of its command line, so empty words never reach it.
  std::vector<std::string> words;
  std::istringstream in(user_name);
  std::string word;
  while (std::getline(in, word, ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

namespace {
bool SameFile(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
         sa.st_rdev == sb.st_rdev;
}
}  // namespace

int UpgradeOutputFd(const Session& s) {
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0) return -1;
  const int line = s.com.WaitFd();
  if (line >= 0 && SameFile(STDERR_FILENO, line)) return -1;
  if (LineIsStandardIo(s) && SameFile(STDERR_FILENO, STDOUT_FILENO)) return -1;
  return STDERR_FILENO;
}

void Outcome(Session& s, bool check_failed, ActivityLog& log) {
  if (!check_failed) {
    if (auto batch = FindDosRegularFile("Upgrade.bat", s.env())) {
      std::vector<std::string> argv = {"/bin/sh", *batch};
      for (std::string& w : UpgradeArguments(s.caller.UserName)) {
        argv.push_back(std::move(w));
      }
      s.runner().Run(argv, UpgradeOutputFd(s));
      log.WriteLine(
          "UPGRADE.BAT file has been executed. No way to know if it was "
          "successful.");
    } else {
      log.WriteLine("UPGRADE.BAT file NOT FOUND");
    }
  }
  log.WriteSeparator();
  CarrierCheckpoint(s);

  std::string screen = check_failed ? "QORNG.TXT" : "QOROK.TXT";
  if (DosFileExists(screen, s.env())) {
    ShowFile(s, screen, /*pause_at_end=*/true, /*clear_first=*/true);
  }
  log.Close();
}

}  // namespace qorvetta
