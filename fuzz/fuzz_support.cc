/*
 * Gives the fuzz targets one scratch directory per process and cuts raw input bytes into parts and
 * lines. The first request for the directory picks a parent, sweeps out directories left by dead
 * processes, creates a fresh one and registers its removal at exit; later requests return the same
 * object. Files stay there until cleared, so a target clears before it writes the next input's
 * files. The parts cut from an input are views, so the input's bytes must outlive them.
 */
#include "fuzz/fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos_names.h"

namespace qorvetta::fuzz {

namespace {

std::filesystem::path ScratchParent() {
  // Memory-backed when there is one: the readers open files on every input.
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) &&
      access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

// A process that crashed (a finding) left its directory behind: remove
// those whose process is gone.
void RemoveStaleDirs(const std::filesystem::path& parent) {
  static constexpr std::string_view kPrefix = "qorvetta-fuzz-";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
    // Signal 0 delivers nothing and only tests for the process. ESRCH alone means it is gone;
    // EPERM means it lives under another user. The number must be positive because kill takes 0
    // and negatives as process groups.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(e.path(), ec);
    }
  }
}

}  // namespace

bool Verbose() {
  static const bool verbose = std::getenv("QORVETTA_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

ScratchDir& ScratchDir::Get() {
  static ScratchDir* dir = [] {
    // Never deleted, so the exit handler can still call Get() and read the path.
    auto* d = new ScratchDir();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Get().path(), ec);
    });
    return d;
  }();
  return *dir;
}

ScratchDir::ScratchDir() {
  const std::filesystem::path parent = ScratchParent();
  RemoveStaleDirs(parent);
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path p =
        parent / ("qorvetta-fuzz-" + std::to_string(getpid()) + "-" +
                  std::to_string(attempt));
    std::error_code ec;
    // False without an error when the directory already exists, so the next suffix is tried.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
    if (attempt > 100) std::abort();
  }
}

void ScratchDir::Clear() const {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path_, ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
}

void ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream f(path_ + "/" + std::string(name),
                  std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDir::DosPath(std::string_view name) const {
  return UpperCase(path_ + "/" + std::string(name));
}

std::vector<std::string_view> SplitParts(std::string_view data, size_t count) {
  std::vector<std::string_view> parts;
  for (size_t i = 0; i + 1 < count; ++i) {
    size_t length = 0;
    if (data.size() >= 2) {
      length = static_cast<uint8_t>(data[0]) |
               static_cast<size_t>(static_cast<uint8_t>(data[1])) << 8;
      data.remove_prefix(2);
    } else {
      data = {};
    }
    // Bytes 05 00 61 62 claim five bytes but only two remain, so the part is "ab" and later parts
    // are empty.
    length = std::min(length, data.size());
    parts.push_back(data.substr(0, length));
    data.remove_prefix(length);
  }
  parts.push_back(data);
  return parts;
}

std::vector<std::string> TextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1a') break;
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // Skipping the LF makes CR LF one line end: a CR LF LF b gives "a", an empty line and "b".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace qorvetta::fuzz
