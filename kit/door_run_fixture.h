// A door run in a scratch directory for the start-up and exit tests: the
// configuration file and drop files written from line tables, a session over
// the in-memory harness, and DoorStart run on it.
#ifndef QORVETTA_KIT_DOOR_RUN_FIXTURE_H_
#define QORVETTA_KIT_DOOR_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/door_start.h"
#include "tests/fakes/session_harness.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {

using Lines = std::vector<std::string>;

inline std::string CrLfLines(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The first 20 lines of a DOOR.SYS; the reader takes the rest as empty.
inline Lines SampleDoorSys() {
  return {"COM2:",
          "38400",
          "8",
          "3",
          "38400",
          "Y",
          "N",
          "N",
          "N",
          "JOHN Q PUBLIC",
          "ANYTOWN",
          "555-123-4567",
          "555-765-4321",
          "SECRET",
          "50",
          "12",
          "12/01/95",
          "3600",
          "60",
          "GR"};
}

// The door's own four lines, which follow the kit's.
inline Lines DoorLines() { return {"door 1", "NONE", "NONE", "N"}; }

class DoorRunTest : public ::testing::Test {
 protected:
  DoorRunTest() { Build("door.cfg"); }

  // A fresh session with `command_line`.
  void Build(const std::string& command_line) {
    h = std::make_unique<SessionHarness>(command_line);
    h->s.ProgramName = "QORVETTA";
  }

  // door.cfg: the kit's lines (drop file, BBS, sysop's names) and the door's.
  // `extra` lines go between them (GTUSER.BBS's port and node).
  void WriteConfig(const std::string& drop_file, const Lines& extra = {},
                   bool door_lines = true) {
    Lines lines = {drop_file, "  Test BBS  ", " Pat ", " Sysop "};
    lines.insert(lines.end(), extra.begin(), extra.end());
    if (door_lines) {
      for (const std::string& line : DoorLines()) lines.push_back(line);
    }
    dir.Write("door.cfg", CrLfLines(lines));
  }

  // door.cfg naming DOOR.SYS in the directory, and that DOOR.SYS.
  void WriteDoorSysRun(const Lines& door_sys = SampleDoorSys()) {
    WriteConfig("DOOR.SYS");
    dir.Write("DOOR.SYS", CrLfLines(door_sys));
  }

  Session& s() { return h->s; }
  MemoryLine& line() { return h->line(); }

  // Runs `action` `seconds` into the run, in the fake clock's time.
  void At(int seconds, std::function<void()> action) {
    h->clock.After(std::chrono::seconds(seconds), std::move(action));
  }

  // The first screen row (1-based) whose text contains `text`, or 0.
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= LocalScreen::kRows; ++r) {
      if (h->s.local.RowText(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }

  TempDir dir{true};
  std::unique_ptr<SessionHarness> h;
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_RUN_FIXTURE_H_
