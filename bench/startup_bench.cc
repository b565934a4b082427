// How long the door takes to start: from fork and exec to the first byte of
// its banner on the line, against `cat` of a one-byte file onto the same
// kind of line and a tiny program of ours that opens the line and writes one
// byte, all started the same way, in turn; the same tiny program loading
// the shared libraries the door used to load, and /bin/true's exec to exit,
// are shown too.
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

bool ToolStart(const std::string& tool_binary, double& seconds) {
  PtyChild::Options o;
  o.argv = {tool_binary, "byte", PtyChild::kLineArgument};
  o.env = DoorEnvironment();
  return FirstByte(o, seconds);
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
  node.dir.Write("ONE.TXT", "x");
  std::vector<double> door, cat, tool, linked, true_exit;
  for (int run = 0; run < runs; ++run) {
    double d = 0, c = 0, t = 0, l = 0;
    if (!FirstByte(DoorOptions(node), d) ||
        !FirstByte(CatOptions({node.dir / "ONE.TXT"}), c) ||
        !ToolStart(LineToolBinary(), t) ||
        !ToolStart(LinkedLineToolBinary(), l)) {
      Result("startup", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    door.push_back(d * 1e3);
    cat.push_back(c * 1e3);
    tool.push_back(t * 1e3);
    linked.push_back(l * 1e3);
    true_exit.push_back(TrueExecToExit() * 1e3);
  }
  const double ratio = Median(door) / Median(cat);
  std::printf(
      "  door: median %.2f ms (p10-p90 %.2f-%.2f); cat: median %.2f ms "
      "(%.2f-%.2f); one-byte program: median %.2f ms; the same loading "
      "ncursesw, tinfo, libstdc++, libm and libgcc_s as shared libraries: "
      "median %.2f ms; /bin/true exec to exit: median %.2f ms; door / cat = "
      "%.2f x (goal <= 1.3 x)\n",
      Median(door), Percentile(door, 10), Percentile(door, 90), Median(cat),
      Percentile(cat, 10), Percentile(cat, 90), Median(tool), Median(linked),
      Median(true_exit), ratio);
  Result("startup", "first_byte_ms", Fixed(Median(door), 2),
         Fixed(Median(cat), 2), "<=1.3x", Verdict(ratio <= 1.3));
  Result("startup", "first_byte_vs_one_byte_program_ms", Fixed(Median(door), 2),
         Fixed(Median(tool), 2), "-", "INFO");
  return 0;
}
