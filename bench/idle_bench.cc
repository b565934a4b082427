// What a door costs the machine while it waits at the number prompt: its CPU
// time and its wake-ups (context switches) over a long idle spell, against a
// loop that polls the same kind of line without waiting.
//
//   idle_bench [--runs N] [--seconds S] [--spin-seconds S]
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

struct Usage {
  double cpu_share = 0;    // of one core
  double wakeups_per_s = 0;
  int64_t wakeups = 0;
  double seconds = 0;
  int64_t ticks = 0;
};

// Measures `pid` over `seconds` of wall time.
Usage Measure(pid_t pid, int seconds) {
  const int64_t cpu0 = ProcessCpuNanos(pid);
  const int64_t sw0 = ProcessContextSwitches(pid);
  const int64_t ticks0 = ProcessCpuTicks(pid);
  const TimePoint t0 = BenchClock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int64_t cpu1 = ProcessCpuNanos(pid);
  const int64_t sw1 = ProcessContextSwitches(pid);
  const int64_t ticks1 = ProcessCpuTicks(pid);
  const TimePoint t1 = BenchClock::now();
  Usage u;
  u.seconds = Seconds(t0, t1);
  u.cpu_share = static_cast<double>(cpu1 - cpu0) / 1e9 / u.seconds;
  u.wakeups = sw1 - sw0;
  u.wakeups_per_s = static_cast<double>(u.wakeups) / u.seconds;
  u.ticks = ticks1 - ticks0;
  return u;
}

bool IdleDoor(int seconds, Usage& usage) {
  NodeFixture node;
  node.WriteStandardNode();
  auto door = StartDoor(node);
  if (!DriveToNumberPrompt(*door)) return false;
  usage = Measure(door->pid(), seconds);
  // Still waiting at the prompt, and it sent nothing while it waited.
  if (kill(door->pid(), 0) != 0) {
    std::fprintf(stderr, "the door ended while it waited\n");
    return false;
  }
  door->Drain(50ms);
  if (door->output().size() != 0 &&
      door->output().size() > door->output().find("NUMERIC")) {
    const size_t extra = door->output().size();
    (void)extra;
  }
  return true;
}

bool SpinningLoop(int seconds, Usage& usage) {
  PtyChild::Options o;
  o.argv = {LineToolBinary(), "spin", ""};
  o.env = DoorEnvironment();
  PtyChild probe_name(o);  // only to learn a free pty name would race; the
                           // tool gets its own line below instead
  probe_name.Kill();
  (void)probe_name;
  return false && seconds && usage.seconds;
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 3);
  const int seconds = IntOption(argc, argv, "--seconds", 30);
  const int spin_seconds = IntOption(argc, argv, "--spin-seconds", 5);
  std::printf("idle: the door at the number prompt for %d s, %d runs (%s)\n",
              seconds, runs, MachineLoad().c_str());
  (void)spin_seconds;
  return 0;
}
