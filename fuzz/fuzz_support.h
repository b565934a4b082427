// What the fuzz targets share: a scratch directory for the files a drop-file
// reader opens, a way to cut one input into several files, and the rule for
// which outcomes are accepted.
#ifndef QORVETTA_FUZZ_FUZZ_SUPPORT_H_
#define QORVETTA_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace qorvetta::fuzz {

// A directory of this process's own, emptied before each input and removed
// when the process ends normally. Its name is lower case, so that the
// upper-cased DOS path of a file in it (as the door holds DropFilePath)
// resolves back to it.
class ScratchDir {
 public:
  static ScratchDir& Get();

  const std::string& path() const { return path_; }
  // Removes every file in the directory (writers leave new ones behind).
  void Clear() const;
  void Write(std::string_view name, std::string_view bytes) const;
  // The upper-cased path of `name` in the directory.
  std::string DosPath(std::string_view name) const;

 private:
  ScratchDir();
  std::string path_;
};

// Cuts `data` into `count` parts. Every part but the last is a little-endian
// 16-bit length and that many bytes (fewer when the input runs out); the last
// part is whatever remains. Missing parts are empty.
std::vector<std::string_view> SplitParts(std::string_view data, size_t count);

// The lines of a text file's bytes as the door's readers must see them: a
// line ends at CR, CR LF or LF, and a Ctrl-Z ends the file (the text before
// it, when there is any, is its last line). Written apart from the
// platform's reader, to hold it to that rule.
std::vector<std::string> TextLines(std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Runs `body`. A Fault or the program's end is the door's own way of stopping
// on a bad input and is accepted (returns false); returns true when `body`
// ran to its end. Anything else escapes and is a finding.
// With QORVETTA_FUZZ_VERBOSE set in the environment, each stop is printed
// (useful to see how far a seed gets).
bool Verbose();

template <typename Body>
bool Accepted(Body&& body, const char* stage = "") {
  try {
    body();
    if (Verbose()) std::fprintf(stderr, "%s: ok\n", stage);
    return true;
  } catch (const Fault& f) {
    if (Verbose()) std::fprintf(stderr, "%s: fault %s\n", stage, f.what());
    return false;
  } catch (const ProgramEnd&) {
    if (Verbose()) std::fprintf(stderr, "%s: program end\n", stage);
    return false;
  }
}

// Stops the run with a message when a property that must hold does not.
#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (false)

}  // namespace qorvetta::fuzz

#endif  // QORVETTA_FUZZ_FUZZ_SUPPORT_H_
