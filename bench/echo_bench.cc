// How fast a typed byte comes back: a digit typed at the door's number
// prompt to its echo on the line, then a backspace to its "\b \b", repeated,
// against a pseudo-terminal echoed by cat (raw mode) driven the same way.
//
//   echo_bench [--runs N] [--pairs P] [--show-slow MICROSECONDS]
#include <time.h>

#include <cstdio>
#include <string>
#include <thread>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

double g_show_slow_us = 0;     // --show-slow US: report echoes slower than US
const char* g_typing_to = "";  // who the slow echo came from

// The visible text of `bytes` from `from`: ANSI sequences (Esc "[" ... a
// letter) left out.
std::string Visible(const std::string& bytes, size_t from) {
  std::string text;
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !((bytes[i] >= 'A' && bytes[i] <= 'Z') ||
                                   (bytes[i] >= 'a' && bytes[i] <= 'z'))) {
        ++i;
      }
      continue;
    }
    text.push_back(bytes[i]);
  }
  return text;
}

// Types `key` and reads until `echo` is visible after the mark; the time
// between the write and the read that completed the echo, in microseconds.
bool TypeAndTime(PtyChild& child, const std::string& key,
                 const std::string& echo, double& micros) {
  child.Mark();
  const size_t from = child.output().size();
  const TimePoint sent = BenchClock::now();
  child.Write(key);
  const TimePoint deadline = sent + 5s;
  for (;;) {
    if (child.Pump(100ms)) {
      const TimePoint got = BenchClock::now();
      if (Visible(child.output(), from).find(echo) != std::string::npos) {
        micros = Seconds(sent, got) * 1e6;
        if (g_show_slow_us > 0 && micros > g_show_slow_us) {
          // Where in the wall clock's second the slow echo fell.
          timespec now{};
          clock_gettime(CLOCK_REALTIME, &now);
          std::fprintf(stderr, "  slow echo (%s) of %s: %.0f us at .%03ld s\n",
                       g_typing_to, key == "\b" ? "BS" : key.c_str(), micros,
                       now.tv_nsec / 1000000);
        }
        return true;
      }
    }
    if (BenchClock::now() > deadline) return false;
  }
}

// One digit + backspace pair; both bytes' echo times.
bool TypePair(PtyChild& child, const std::string& backspace_echo,
              std::vector<double>& micros) {
  double m = 0;
  if (!TypeAndTime(child, "8", "8", m)) return false;
  micros.push_back(m);
  // A short gap, as between a caller's keys: the program goes back to its
  // wait before the next byte.
  std::this_thread::sleep_for(1ms);
  if (!TypeAndTime(child, "\b", backspace_echo, m)) return false;
  micros.push_back(m);
  std::this_thread::sleep_for(1ms);
  return true;
}

std::unique_ptr<PtyChild> StartCat() {
  auto cat = std::make_unique<PtyChild>(CatOptions());
  // cat is running once it echoes.
  double ignored = 0;
  if (!TypeAndTime(*cat, "x", "x", ignored)) return nullptr;
  return cat;
}

// The door and cat typed to in turn, a pair each, so that both meet the
// same load of the machine.
bool Run(int pairs, std::vector<double>& door_micros,
         std::vector<double>& cat_micros) {
  NodeFixture node;
  node.WriteStandardNode();
  auto door = StartDoor(node);
  if (!DriveToNumberPrompt(*door)) return false;
  auto cat = StartCat();
  if (!cat) {
    std::fprintf(stderr, "cat did not start\n");
    return false;
  }
  for (int i = 0; i < pairs; ++i) {
    g_typing_to = "door";
    if (!TypePair(*door, "\b \b", door_micros)) {
      std::fprintf(stderr, "the door did not echo\n");
      return false;
    }
    g_typing_to = "cat";
    if (!TypePair(*cat, "\b", cat_micros)) {
      std::fprintf(stderr, "cat did not echo\n");
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 5);
  const int pairs = IntOption(argc, argv, "--pairs", 200);
  g_show_slow_us = IntOption(argc, argv, "--show-slow", 0);
  std::printf(
      "echo: %d digit + backspace pairs (%d bytes) at the number prompt "
      "against cat on a raw pseudo-terminal, typed to in turn; %d runs "
      "(%s)\n",
      pairs, 2 * pairs, runs, MachineLoad().c_str());
  std::vector<double> door_median, door_p99, cat_median, cat_p99;
  for (int run = 1; run <= runs; ++run) {
    std::vector<double> door, cat;
    if (!Run(pairs, door, cat)) {
      Result("echo", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    door_median.push_back(Median(door));
    door_p99.push_back(Percentile(door, 99));
    cat_median.push_back(Median(cat));
    cat_p99.push_back(Percentile(cat, 99));
    std::printf(
        "  run %d: door median %.1f us, p99 %.1f us, max %.1f us; cat median "
        "%.1f us, p99 %.1f us\n",
        run, door_median.back(), door_p99.back(), Percentile(door, 100),
        cat_median.back(), cat_p99.back());
  }
  const double dm = Median(door_median), dp = Median(door_p99);
  const double cm = Median(cat_median), cp = Median(cat_p99);
  std::printf(
      "  median of runs: door median %.1f us, p99 %.1f us; cat median %.1f "
      "us, p99 %.1f us; ratio median %.2f x, p99 %.2f x (goal within 2 x; "
      "echo within 1 ms)\n",
      dm, dp, cm, cp, dm / cm, dp / cp);
  Result("echo", "median_us", Fixed(dm, 1), Fixed(cm, 1), "<=2x",
         Verdict(dm / cm <= 2));
  Result("echo", "p99_us", Fixed(dp, 1), Fixed(cp, 1), "<=2x",
         Verdict(dp / cp <= 2));
  Result("echo", "p99_within_1ms_us", Fixed(dp, 1), Fixed(cp, 1), "<=1000us",
         Verdict(dp <= 1000));
  return 0;
}
