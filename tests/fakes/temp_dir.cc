#include "tests/fakes/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qorvetta {

namespace {

// Where temporary directories are made: TMPDIR (else /tmp) when every user
// can pass through it, else /tmp. Some tests run the door as another user
// in a node directory, which that user must be able to reach.
std::filesystem::path Base() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (std::filesystem::path p = base;; p = p.parent_path()) {
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return "/tmp";
    if (p == p.root_path() || p.empty()) break;
  }
  return base;
}

}  // namespace

TempDir::TempDir(bool enter) {
  std::string tmpl = (Base() / "qorvetta-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
  if (enter) {
    previous_cwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!previous_cwd_.empty()) std::filesystem::current_path(previous_cwd_, ec);
  // Make read-only leftovers of fault tests removable.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::path p = *this / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream f(*this / name, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool TempDir::Exists(std::string_view name) const {
  return std::filesystem::exists(*this / name);
}

}  // namespace qorvetta
