#include "tests/e2e/moved_clock.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qorvetta {

namespace {

// The preload library, or "" when libfaketime is not installed: the door's
// own architecture's, as the loader ignores another's.
std::string FakeTimeLibrary() {
  for (const char* dir :
       {"/usr/lib/" QORVETTA_LIBRARY_ARCHITECTURE, "/usr/lib"}) {
    const std::string path = std::string(dir) + "/faketime/libfaketime.so.1";
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

}  // namespace

std::string WhyNoMovedClock() {
  if (FakeTimeLibrary().empty()) return "libfaketime is not installed";
  if (QORVETTA_EMULATED)
    return "the emulator's slowness would count as the door's";
  return "";
}

std::map<std::string, std::string> FakeTimeEnvironment(
    std::map<std::string, std::string> settings) {
  settings["LD_PRELOAD"] = FakeTimeLibrary();
  // A sanitizer build must let the library come first.
  settings["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return settings;
}

MovedClock::MovedClock() { Advance(std::chrono::seconds(0)); }

void MovedClock::Use(DoorProcess::Options& o) const {
  for (auto& [name, value] :
       FakeTimeEnvironment({{"FAKETIME_TIMESTAMP_FILE", dir_ / "offset"},
                            {"FAKETIME_NO_CACHE", "1"}})) {
    o.env[name] = value;
  }
}

void MovedClock::Advance(std::chrono::duration<double> by) {
  offset_ += by;
  // Renamed into place: the door never reads a file half written.
  const std::string next = dir_ / "offset.next";
  {
    std::ofstream out(next, std::ios::trunc);
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f\n", offset_.count());
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + next);
  }
  std::filesystem::rename(next, dir_ / "offset");
}

}  // namespace qorvetta
