/*
 * Starts door processes on pseudo-terminals, walks them to the number prompt and measures start-up
 * time or memory. A walk alternates between waiting for a prompt's text, marking the output and
 * sending Enter; a prompt that never shows is reported on stderr and ends the walk with false.
 * IdleDoors does this for several processes sharing one node and measures them while they still
 * run.
 */
#include "bench/door_driver.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace qorvetta::bench {

using namespace std::chrono_literals;

PtyChild::Options DoorOptions(const NodeFixture& node,
                              const std::string& binary) {
  PtyChild::Options o;
  o.argv = {binary, node.dir / "door.cfg"};
  o.env = DoorEnvironment();
  o.cwd = node.dir.path();
  o.line_env = true;
  return o;
}

std::unique_ptr<PtyChild> StartDoor(const NodeFixture& node,
                                    const std::string& binary) {
  return std::make_unique<PtyChild>(DoorOptions(node, binary));
}

namespace {

bool Step(PtyChild& door, const char* text) {
  if (door.WaitFor(text, 15s)) return true;
  std::fprintf(stderr, "the door did not show \"%s\"; it sent %zu bytes\n",
               text, door.output().size());
  return false;
}

}  // namespace

bool DriveToNumberPrompt(PtyChild& door) {
  if (!Step(door, "to Continue")) return false;  // the banner
  // The next prompt has the same words, so the mark keeps the banner's text from satisfying the
  // second wait.
  door.Mark();
  door.Write("\r");
  if (!Step(door, "to Continue")) return false;  // the introduction screen
  door.Mark();
  door.Write("\r");
  if (!Step(door, "NUMERIC   ONLY!")) return false;
  door.Drain(300ms);
  door.Mark();
  return true;
}

bool FirstByte(const PtyChild::Options& options, double& seconds) {
  PtyChild child(options);
  const TimePoint end = BenchClock::now() + 15s;
  while (!child.Pump(100ms)) {
    if (BenchClock::now() > end) return false;
  }
  // Both times are the child's own records, so this loop's 100 ms slices don't round the result.
  seconds = Seconds(child.started(), child.last_read());
  return true;
}

namespace {

// A field of /proc/<pid>/smaps_rollup, in KiB (-1 when it cannot be read).
long Rollup(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    // The colon and the match at position 0 make "Pss" skip lines such as "Pss_Anon:" and
    // "SwapPss:".
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream value(line.substr(field.size() + 1));
      long kib = -1;
      value >> kib;
      return kib;
    }
  }
  return -1;
}

}  // namespace

Memory Measure(const std::vector<std::unique_ptr<PtyChild>>& children) {
  Memory m;
  // Needs at least one child, since front() of an empty vector is undefined.
  m.rss_kib = Rollup(children.front()->pid(), "Rss");
  for (const auto& child : children) {
    const long pss = Rollup(child->pid(), "Pss");
    // One unreadable process voids the whole result, as a partial sum would look like a real
    // total.
    if (pss < 0 || m.rss_kib < 0) return {-1, -1};
    m.pss_kib += pss;
  }
  return m;
}

bool IdleDoors(int count, Memory& memory, const std::string& binary) {
  // Declared before the doors, so it is destroyed after them.
  NodeFixture node;
  node.WriteStandardNode();
  std::vector<std::unique_ptr<PtyChild>> doors;
  for (int i = 0; i < count; ++i) doors.push_back(StartDoor(node, binary));
  for (const char* step : {"to Continue", "to Continue", "NUMERIC   ONLY!"}) {
    for (size_t i = 0; i < doors.size(); ++i) {
      PtyChild& door = *doors[i];
      if (!door.WaitFor(step, 30s)) {
        std::fprintf(stderr, "door %zu did not show \"%s\"\n", i + 1, step);
        return false;
      }
      door.Mark();
      // The number prompt gets no Enter, which leaves every door waiting there.
      if (std::string_view(step) == "to Continue") door.Write("\r");
    }
  }
  for (auto& door : doors) door->Drain(100ms);
  memory = Measure(doors);
  return memory.rss_kib > 0;
}

}  // namespace qorvetta::bench
