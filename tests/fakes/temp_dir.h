// A temporary directory for a test, removed afterwards. With `enter` the
// process works in it (the door's own files lie in the current directory) and
// goes back to where it was at the end.
#ifndef QORVETTA_TESTS_FAKES_TEMP_DIR_H_
#define QORVETTA_TESTS_FAKES_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace qorvetta {

class TempDir {
 public:
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(std::string_view name) const;
  // Writes `bytes` to `name` (relative to the directory), making parents.
  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of `name`, or "" when missing.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string path_;
  std::string previous_cwd_;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_TEMP_DIR_H_
