// What linking ncurses shared costs, as the Debian package's door does
// (Debian wants no private copy of a library it ships), against the door
// with ncurses linked in (build/qorvetta, the release archive's): the same
// program but for that, measured in turn in one run. Start-up is fork +
// exec to the first byte of the banner on the line (and cat of a one-byte
// file, the start-up benchmark's floor); memory is the RSS of one door idle
// at the number prompt and the PSS summed over many.
//
//   shared_ncurses_bench [--runs N] [--memory-runs R] [--doors D]
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 21);
  const int memory_runs = IntOption(argc, argv, "--memory-runs", 3);
  const int doors = IntOption(argc, argv, "--doors", 64);
  const std::string linked_in = DoorBinaryPath();
  const std::string shared = QORVETTA_BENCH_SHARED_NCURSES_DOOR;
  std::printf(
      "shared ncurses: the door with ncurses linked in (%s) and with "
      "ncurses shared (%s), in turn; start-up %d runs, memory %d runs of %d "
      "doors (%s)\n",
      linked_in.c_str(), shared.c_str(), runs, memory_runs, doors,
      MachineLoad().c_str());

  qorvetta::NodeFixture node;
  node.WriteStandardNode();
  node.dir.Write("ONE.TXT", "x");
  std::vector<double> start_in, start_shared, start_cat;
  for (int run = 0; run < runs; ++run) {
    double in = 0, sh = 0, cat = 0;
    if (!FirstByte(DoorOptions(node, linked_in), in) ||
        !FirstByte(DoorOptions(node, shared), sh) ||
        !FirstByte(CatOptions({node.dir / "ONE.TXT"}), cat)) {
      Result("shared_ncurses", "startup_run", "failed", "-", "-", "MISS");
      return 1;
    }
    start_in.push_back(in * 1e3);
    start_shared.push_back(sh * 1e3);
    start_cat.push_back(cat * 1e3);
  }
  const double in_ms = Median(start_in), shared_ms = Median(start_shared);
  std::printf(
      "  start-up: linked in %.2f ms (p10-p90 %.2f-%.2f), shared %.2f ms "
      "(%.2f-%.2f), cat %.2f ms; shared / linked in = %.2f x; shared / cat = "
      "%.2f x (the door's goal <= 1.3 x)\n",
      in_ms, Percentile(start_in, 10), Percentile(start_in, 90), shared_ms,
      Percentile(start_shared, 10), Percentile(start_shared, 90),
      Median(start_cat), shared_ms / in_ms, shared_ms / Median(start_cat));

  std::vector<double> rss_in, rss_shared, pss_in, pss_shared;
  for (int run = 1; run <= memory_runs; ++run) {
    Memory in, sh;
    if (!IdleDoors(doors, in, linked_in) || !IdleDoors(doors, sh, shared)) {
      Result("shared_ncurses", "memory_run", "failed", "-", "-", "MISS");
      return 1;
    }
    std::printf(
        "  run %d: linked in RSS %ld KiB, %d doors' PSS %ld KiB; shared RSS "
        "%ld KiB, %d doors' PSS %ld KiB\n",
        run, in.rss_kib, doors, in.pss_kib, sh.rss_kib, doors, sh.pss_kib);
    rss_in.push_back(static_cast<double>(in.rss_kib));
    rss_shared.push_back(static_cast<double>(sh.rss_kib));
    pss_in.push_back(static_cast<double>(in.pss_kib));
    pss_shared.push_back(static_cast<double>(sh.pss_kib));
  }
  const double rss_a = Median(rss_in), rss_b = Median(rss_shared);
  const double pss_a = Median(pss_in), pss_b = Median(pss_shared);
  std::printf(
      "  median: idle RSS linked in %.0f KiB, shared %.0f KiB (%+.0f KiB); %d "
      "doors' PSS linked in %.0f KiB, shared %.0f KiB (%+.0f KiB); the door's "
      "goals RSS <= 2560 KiB, PSS <= 16384 KiB\n",
      rss_a, rss_b, rss_b - rss_a, doors, pss_a, pss_b, pss_b - pss_a);

  const std::string pss_name =
      "pss_sum_" + std::to_string(doors) + "_doors_kib";
  const std::string cat_ms = Fixed(Median(start_cat), 2);
  Result("shared_ncurses", "startup_linked_in_ms", Fixed(in_ms, 2), cat_ms, "-",
         "INFO");
  Result("shared_ncurses", "startup_shared_ms", Fixed(shared_ms, 2), cat_ms,
         "<=1.3x", Verdict(shared_ms / Median(start_cat) <= 1.3));
  Result("shared_ncurses", "idle_rss_linked_in_kib", Fixed(rss_a, 0), "-", "-",
         "INFO");
  Result("shared_ncurses", "idle_rss_shared_kib", Fixed(rss_b, 0),
         Fixed(rss_a, 0), "<=2560", Verdict(rss_b <= 2560));
  Result("shared_ncurses", pss_name + "_linked_in", Fixed(pss_a, 0), "-", "-",
         "INFO");
  Result("shared_ncurses", pss_name + "_shared", Fixed(pss_b, 0),
         Fixed(pss_a, 0), "<=16384", Verdict(pss_b <= 16384));
  return 0;
}
