/*
 * Walks a DOS name component by component, building a POSIX path that starts at a drive's
 * directory, at "/" or at the current directory. ResolveDosName asks MatchInDirectory for one
 * component at a time, so a lookup depends on the path found so far, until a component is missing.
 * The Find functions resolve first and then stat the result. Letters are compared as ASCII,
 * whatever the locale.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/regular_file.h"

namespace qorvetta {

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The on-disk spelling of `name` in `dir`: the name itself when it exists as
// spelled, else the first entry in byte order that matches without regard to
// case. Nothing when there is none or the directory cannot be read.
std::optional<std::string> MatchInDirectory(const std::string& dir,
                                            std::string_view name) {
  // lstat, so that a dangling symbolic link counts as a name that exists. Trying the exact
  // spelling first also works in a directory that may be entered but not listed.
  struct stat st;
  if (lstat(JoinedPath(dir, name).c_str(), &st) == 0) return std::string(name);

  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (!EqualIgnoringCase(entry, name)) continue;
    // readdir() promises no order, so keeping the smallest match makes the choice repeatable.
    if (!best || entry < *best) best = std::string(entry);
  }
  closedir(d);
  return best;
}

// The directory that a DOS drive letter stands for.
std::string DriveDirectory(char letter, const Environment& env) {
  std::string var = "LINTEL_DRIVE_";
  var += UpperAscii(letter);
  std::string dir = env.GetOr(var);
  // A variable set to nothing counts as unset. Below, "/srv/c//" becomes "/srv/c", while "/" keeps
  // its one slash.
  if (dir.empty()) return "/";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string ResolveDosName(std::string_view dos_name, const Environment& env) {
  if (dos_name.empty()) return "";  // opens as "File not found"
  std::string path;                 // "" stands for the current directory
  std::string_view rest = dos_name;
  // "C:X" and "C:\X" both start in the drive's directory: the separator after the colon only makes
  // an empty component, which is skipped.
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':') {
    path = DriveDirectory(rest[0], env);
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    path = "/";
  }

  bool missing = false;  // once a component is missing, keep the rest as is
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    // ".." is joined, not folded away, so the system resolves it when the path is used, after any
    // symbolic link before it. Once a component is missing, no directory is searched again: with
    // only /a on disk, "/A/New/B" gives "/a/New/B".
    if (component == ".." || missing) {
      path = JoinedPath(path, component);
      continue;
    }
    std::optional<std::string> found = MatchInDirectory(path, component);
    if (!found) {
      missing = true;
      path = JoinedPath(path, component);
    } else {
      path = JoinedPath(path, *found);
    }
  }
  // The path is still empty for a name such as ".".
  return path.empty() ? "." : path;
}

std::string ResolveDosNameIn(const std::string& directory,
                             std::string_view name) {
  return JoinedPath(
      directory, MatchInDirectory(directory, name).value_or(std::string(name)));
}

std::optional<std::string> FindDosFile(std::string_view dos_name,
                                       const Environment& env) {
  std::string path = ResolveDosName(dos_name, env);
  struct stat st;
  // stat follows links, so a dangling one that resolved by name is not found here.
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return path;
}

std::optional<std::string> FindDosRegularFile(std::string_view dos_name,
                                              const Environment& env) {
  std::string path = ResolveDosName(dos_name, env);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return path;
}

bool DosFileExists(std::string_view dos_name, const Environment& env) {
  return FindDosRegularFile(dos_name, env).has_value();
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace qorvetta
