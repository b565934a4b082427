// Showing a large ANSI screen: the whole door shows a 2 MB QORVETTA.TXT
// that moves the cursor (so it goes out whole, unpaged) and we time its bytes
// on the master side of the line, from the file's first byte to its last,
// against cat of the same file to a raw pseudo-terminal timed the same way.
//
//   file_display_bench [--runs N] [--megabytes M]
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

const std::string kBegin = "QVBENCHBEGIN";
const std::string kEnd = "QVBENCHEND";

// An ANSI screen of about `bytes` bytes: coloured lines of text and CP437
// blocks, a cursor save / move up / restore every 40 lines, CR LF line ends.
// No byte that a line treats specially (NUL, XON, XOFF, Ctrl-Z).
std::string AnsiScreen(size_t bytes) {
  static const char kGlyphs[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .:-=+#"
      "\xb0\xb1\xb2\xdb\xdc\xdf\xc4\xcd\xba\xb3";
  std::string text = "\x1b[0m" + kBegin + "\r\n";
  uint32_t seed = 12345;
  int line = 0;
  while (text.size() + 80 < bytes) {
    text += "\x1b[1;3" + std::to_string(line % 8) + "m";
    for (int i = 0; i < 66; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(kGlyphs[(seed >> 16) % (sizeof kGlyphs - 1)]);
    }
    if (line % 40 == 39) text += "\x1b[s\x1b[A*\x1b[u";
    text += "\r\n";
    ++line;
  }
  text += kEnd + "\x1b[0m\r\n";
  return text;
}

// What the door sends of it: the lines joined without their line ends.
std::string Joined(const std::string& screen) {
  std::string joined;
  for (char c : screen) {
    if (c != '\r' && c != '\n') joined.push_back(c);
  }
  return joined;
}

struct Timing {
  double stream_s = 0;  // first byte of the file to its last
  double total_s = 0;   // the key (door) or exec (cat) to the last byte
  size_t bytes = 0;     // the file's bytes as they reached the line
  bool intact = false;
};

bool TimeFile(PtyChild& child, TimePoint start, const std::string& expected,
              Timing& t) {
  TimePoint first{}, last{};
  size_t at_begin = 0, at_end = 0;
  if (!child.WaitFor(kBegin, 30s, &first, &at_begin) ||
      !child.WaitFor(kEnd, 60s, &last, &at_end)) {
    std::fprintf(stderr, "the file did not arrive whole (%zu bytes)\n",
                 child.output().size());
    return false;
  }
  t.stream_s = Seconds(first, last);
  t.total_s = Seconds(start, last);
  t.bytes = at_end + kEnd.size() - at_begin;
  const std::string expected_run =
      expected.substr(expected.find(kBegin), expected.find(kEnd) + kEnd.size() -
                                                 expected.find(kBegin));
  t.intact = child.output().compare(at_begin, t.bytes, expected_run) == 0;
  return true;
}

bool DoorRun(const std::string& screen, Timing& t) {
  NodeFixture node;
  node.WriteStandardNode();
  node.dir.Write("QORVETTA.TXT", screen);
  auto door = StartDoor(node);
  if (!door->WaitFor("to Continue", 15s)) {
    std::fprintf(stderr, "the door showed no banner\n");
    return false;
  }
  door->Drain(100ms);
  door->Mark();
  const TimePoint key = BenchClock::now();
  door->Write("\r");
  return TimeFile(*door, key, Joined(screen), t);
}

bool CatRun(const std::string& path, const std::string& screen, Timing& t) {
  PtyChild cat(CatOptions({path}));
  return TimeFile(cat, cat.started(), screen, t);
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 5);
  const int megabytes = IntOption(argc, argv, "--megabytes", 2);
  const std::string screen =
      AnsiScreen(static_cast<size_t>(megabytes) * 1024 * 1024);
  qorvetta::TempDir dir;
  dir.Write("screen.ans", screen);
  std::printf(
      "file display: a %zu-byte ANSI screen that moves the cursor, shown by "
      "the door (QORVETTA.TXT) against cat to a raw pseudo-terminal; %d runs "
      "(%s)\n",
      screen.size(), runs, MachineLoad().c_str());
  std::vector<double> door_rate, cat_rate, ratio, door_total, cat_total,
      total_ratio;
  for (int run = 1; run <= runs; ++run) {
    Timing door, cat;
    if (!DoorRun(screen, door) || !CatRun(dir / "screen.ans", screen, cat)) {
      Result("file_display", "run", "failed", "-", "MISS");
      return 1;
    }
    const double dr = static_cast<double>(door.bytes) / door.stream_s / 1e6;
    const double cr = static_cast<double>(cat.bytes) / cat.stream_s / 1e6;
    std::printf(
        "  run %d: door %zu bytes in %.1f ms = %.1f MB/s (key to last byte "
        "%.1f ms, content %s); cat %zu bytes in %.1f ms = %.1f MB/s (exec to "
        "last byte %.1f ms, content %s)\n",
        run, door.bytes, door.stream_s * 1e3, dr, door.total_s * 1e3,
        door.intact ? "intact" : "CHANGED", cat.bytes, cat.stream_s * 1e3, cr,
        cat.total_s * 1e3, cat.intact ? "intact" : "CHANGED");
    door_rate.push_back(dr);
    cat_rate.push_back(cr);
    ratio.push_back(dr / cr);
    door_total.push_back(door.total_s * 1e3);
    cat_total.push_back(cat.total_s * 1e3);
    total_ratio.push_back(door.total_s / cat.total_s);
    if (!door.intact) Result("file_display", "content", "changed", "-", "MISS");
  }
  const double r = Median(ratio);
  std::printf(
      "  median: door %.1f MB/s, cat %.1f MB/s, door / cat = %.2f (goal at "
      "least 0.8); key to last byte %.1f ms, cat's exec to last byte %.1f "
      "ms, door / cat = %.2f (the median of the runs' own; goal within "
      "1.5)\n",
      Median(door_rate), Median(cat_rate), r, Median(door_total),
      Median(cat_total), Median(total_ratio));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  Result("file_display", "throughput_vs_cat", buf, ">=0.8",
         r >= 0.8 ? "PASS" : "MISS");
  std::snprintf(buf, sizeof buf, "%.1f", Median(door_total));
  Result("file_display", "key_to_last_byte_ms", buf, "-", "INFO");
  const double total = Median(total_ratio);
  std::snprintf(buf, sizeof buf, "%.2f", total);
  Result("file_display", "key_to_last_byte_vs_cat_x", buf, "<=1.5",
         total <= 1.5 ? "PASS" : "MISS");
  return 0;
}
