// How long the door takes to start: from fork and exec to the first byte of
// its banner on the line, against a tiny program of ours that opens the same
// kind of line and writes one byte, started the same way; /bin/true's exec
// to exit is shown too.
//
//   startup_bench [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

// Seconds from fork to the first byte the child sent on the line.
bool FirstByte(PtyChild& child, double& seconds) {
  const TimePoint end = BenchClock::now() + 15s;
  while (!child.Pump(100ms)) {
    if (BenchClock::now() > end) return false;
  }
  seconds = Seconds(child.started(), child.last_read());
  return true;
}

bool DoorStart(const NodeFixture& node, double& seconds) {
  auto door = StartDoor(node);
  return FirstByte(*door, seconds);
}

bool ToolStart(const std::string& tool_binary, double& seconds) {
  PtyChild::Options o;
  o.argv = {tool_binary, "byte", PtyChild::kLineArgument};
  o.env = DoorEnvironment();
  PtyChild tool(o);
  return FirstByte(tool, seconds);
}

double TrueExecToExit() {
  const TimePoint t0 = BenchClock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/true", "true", nullptr);
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  return Seconds(t0, BenchClock::now());
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 21);
  std::printf(
      "start-up: fork + exec to the first byte on the line, the door (DOOR.SYS "
      "node, no console) against a program that opens the line and writes "
      "one byte; %d runs (%s)\n",
      runs, MachineLoad().c_str());
  qorvetta::NodeFixture node;
  node.WriteStandardNode();
  std::vector<double> door, tool, linked, true_exit;
  for (int run = 0; run < runs; ++run) {
    double d = 0, t = 0, l = 0;
    if (!DoorStart(node, d) || !ToolStart(LineToolBinary(), t) ||
        !ToolStart(LinkedLineToolBinary(), l)) {
      Result("startup", "run", "failed", "-", "MISS");
      return 1;
    }
    door.push_back(d * 1e3);
    tool.push_back(t * 1e3);
    linked.push_back(l * 1e3);
    true_exit.push_back(TrueExecToExit() * 1e3);
  }
  const double ratio = Median(door) / Median(tool);
  std::printf(
      "  door: median %.2f ms (min %.2f, max %.2f); one-byte program: median "
      "%.2f ms (min %.2f); the same loading the door's shared libraries: "
      "median %.2f ms; /bin/true exec to exit: median %.2f ms; door / "
      "one-byte program = %.2f x\n",
      Median(door), Percentile(door, 0), Percentile(door, 100), Median(tool),
      Percentile(tool, 0), Median(linked), Median(true_exit), ratio);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", Median(door));
  Result("startup", "door_first_byte_ms", buf, "-", "INFO");
  std::snprintf(buf, sizeof buf, "%.2f", ratio);
  Result("startup", "door_vs_one_byte_program_x", buf, "-", "INFO");
  std::snprintf(buf, sizeof buf, "%.2f", Median(linked));
  Result("startup", "one_byte_program_with_door_libraries_ms", buf, "-",
         "INFO");
  return 0;
}
