// What idle doors hold in memory: the resident size (RSS) of one door
// waiting at the number prompt, and the proportional size (PSS: each shared
// page divided among the processes that map it) summed over many such
// doors, as on a busy BBS; against `cat` waiting on a line the same way,
// the same number of them, measured in the same run.
//
//   memory_bench [--doors N] [--runs R]
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

// `count` cats, each reading its own line.
bool IdleCats(int count, Memory& memory) {
  std::vector<std::unique_ptr<PtyChild>> cats;
  for (int i = 0; i < count; ++i) {
    cats.push_back(std::make_unique<PtyChild>(CatOptions()));
  }
  // Each has started once it echoes a byte back.
  for (auto& cat : cats) {
    cat->Write("x");
    if (!cat->WaitFor("x", 10s)) return false;
  }
  memory = Measure(cats);
  return memory.rss_kib > 0;
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int doors = IntOption(argc, argv, "--doors", 64);
  const int runs = IntOption(argc, argv, "--runs", 3);
  std::printf(
      "memory: %d doors idle at the number prompt against %d cats reading a "
      "line; RSS of one, PSS summed over all, from /proc/<pid>/smaps_rollup; "
      "%d runs (%s)\n",
      doors, doors, runs, MachineLoad().c_str());
  std::vector<double> door_rss, door_pss, cat_rss, cat_pss;
  for (int run = 1; run <= runs; ++run) {
    Memory door, cat;
    if (!IdleDoors(doors, door) || !IdleCats(doors, cat)) {
      Result("memory", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    std::printf(
        "  run %d: door RSS %ld KiB, %d doors' PSS %ld KiB; cat RSS %ld KiB, "
        "%d cats' PSS %ld KiB\n",
        run, door.rss_kib, doors, door.pss_kib, cat.rss_kib, doors,
        cat.pss_kib);
    door_rss.push_back(static_cast<double>(door.rss_kib));
    door_pss.push_back(static_cast<double>(door.pss_kib));
    cat_rss.push_back(static_cast<double>(cat.rss_kib));
    cat_pss.push_back(static_cast<double>(cat.pss_kib));
  }
  const double rss = Median(door_rss), pss = Median(door_pss);
  std::printf(
      "  median: door RSS %.0f KiB (%.2f x cat's %.0f; range %.0f-%.0f), %d "
      "doors' PSS %.0f KiB (%.2f x the cats' %.0f; range %.0f-%.0f); goals "
      "RSS <= 2560 KiB, PSS <= 16384 KiB\n",
      rss, rss / Median(cat_rss), Median(cat_rss), Percentile(door_rss, 0),
      Percentile(door_rss, 100), doors, pss, pss / Median(cat_pss),
      Median(cat_pss), Percentile(door_pss, 0), Percentile(door_pss, 100));
  Result("memory", "idle_rss_kib", Fixed(rss, 0), Fixed(Median(cat_rss), 0),
         "<=2560", Verdict(rss <= 2560));
  Result("memory", "pss_sum_" + std::to_string(doors) + "_doors_kib",
         Fixed(pss, 0), Fixed(Median(cat_pss), 0), "<=16384",
         Verdict(pss <= 16384));
  return 0;
}
