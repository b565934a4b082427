// Test support for the text drop-file formats: a temporary directory, a test
// host and a caller record, with files built from line tables.
#ifndef QORVETTA_DROPFILES_TEXT_FILE_FIXTURE_H_
#define QORVETTA_DROPFILES_TEXT_FILE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_drop_file_host.h"

namespace qorvetta {

using Lines = std::vector<std::string>;

// The bytes of `lines`, each followed by `eol`.
inline std::string JoinLines(const Lines& lines,
                             std::string_view eol = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + std::string(eol);
  return bytes;
}

// `lines` with line `number` (from 1) replaced by `value`.
inline Lines WithLine(Lines lines, int number, std::string value) {
  lines.at(static_cast<size_t>(number) - 1) = std::move(value);
  return lines;
}

// The first `count` lines of `lines`.
inline Lines FirstLines(const Lines& lines, size_t count) {
  return Lines(lines.begin(), lines.begin() + static_cast<long>(count));
}

class TextDropFileTest : public ::testing::Test {
 protected:
  // Writes `name` from `lines` and points DropFilePath at it.
  void Place(const std::string& name, const Lines& lines,
             std::string_view eol = "\r\n") {
    dir_.Write(name, JoinLines(lines, eol));
    c_.DropFilePath = dir_ / name;
  }

  // The lines of `name` as a writer left it; every line must end in `eol`.
  Lines Written(const std::string& name, std::string_view eol = "\r\n") const {
    std::string bytes = dir_.Read(name);
    Lines lines;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find(eol, start);
      if (end == std::string::npos) {
        ADD_FAILURE() << name << " does not end in the expected line end";
        break;
      }
      std::string line = bytes.substr(start, end - start);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos)
          << name << ": stray line end in \"" << line << "\"";
      lines.push_back(line);
      start = end + eol.size();
    }
    return lines;
  }

  TempDir dir_;
  TestDropFileHost host_;  // the clock stands at 14:05:09 on 12-22-2026
  CallerRecord c_;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_TEXT_FILE_FIXTURE_H_
