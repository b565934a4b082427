#include "platform/file_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace qorvetta {

bool NameExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool PathLeadsSomewhere(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool DirectoryWritable(const std::string& directory) {
  return access(directory.c_str(), W_OK) == 0;
}

std::string WorkingDirectory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("?");
}

}  // namespace qorvetta
