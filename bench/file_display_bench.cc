// Showing a large ANSI screen: the whole door shows a 2 MB QORVETTA.TXT
// that moves the cursor (so it goes out whole, unpaged) when the caller
// answers the banner, and we time its bytes on the master side of the line
// from the key: to the file's first byte and to its last, against a program
// already running on the same kind of line that waits for the same key and
// then copies the file; and the rate from its first byte to its last against
// cat of the same file to a raw pseudo-terminal.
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
  double first_s = 0;   // the key (or exec) to the file's first byte
  double total_s = 0;   // the key (or exec) to the last byte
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
  // The read that brought the file's first byte, not the one that completed
  // its marker.
  first = child.ArrivalOf(at_begin);
  t.stream_s = Seconds(first, last);
  t.first_s = Seconds(start, first);
  t.total_s = Seconds(start, last);
  t.bytes = at_end + kEnd.size() - at_begin;
  const std::string expected_run =
      expected.substr(expected.find(kBegin), expected.find(kEnd) + kEnd.size() -
                                                 expected.find(kBegin));
  t.intact = child.output().compare(at_begin, t.bytes, expected_run) == 0;
  return true;
}

// The key that asks for the screen: the door's answer to the banner's prompt
// (the introduction is the screen), the copying program's signal to start.
// Nothing else is on its way by then.
bool KeyToFile(PtyChild& child, const std::string& expected, Timing& t) {
  child.Drain(100ms);
  child.Mark();
  const TimePoint key = BenchClock::now();
  child.Write("\r");
  if (!TimeFile(child, key, expected, t)) return false;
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
  return KeyToFile(*door, Joined(screen), t);
}

// The floor: a program already running on the same kind of line that waits
// for the same key and then copies the file.
bool CopierRun(const std::string& path, const std::string& screen, Timing& t) {
  PtyChild::Options o;
  o.argv = {LineToolBinary(), "copy", PtyChild::kLineArgument, path};
  o.env = DoorEnvironment();
  PtyChild copier(o);
  if (!copier.WaitFor("R", 10s)) {
    std::fprintf(stderr, "the copying program did not start\n");
    return false;
  }
  return KeyToFile(copier, screen, t);
}

bool CatRun(const std::string& path, const std::string& screen, Timing& t) {
  PtyChild cat(CatOptions({path}));
  return TimeFile(cat, cat.started(), screen, t);
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 21);
  const int megabytes = IntOption(argc, argv, "--megabytes", 2);
  const std::string screen =
      AnsiScreen(static_cast<size_t>(megabytes) * 1024 * 1024);
  qorvetta::TempDir dir;
  dir.Write("screen.ans", screen);
  std::printf(
      "file display: a %zu-byte ANSI screen that moves the cursor, shown by "
      "the door (QORVETTA.TXT, asked for by the Enter at the banner) against "
      "a running program that waits for the same key and copies the file, "
      "and cat of the file to a raw pseudo-terminal; %d runs (%s)\n",
      screen.size(), runs, MachineLoad().c_str());
  std::vector<double> door_rate, cat_rate, door_total, copy_total, door_first,
      copy_first;
  for (int run = 1; run <= runs; ++run) {
    Timing door, copy, cat;
    if (!DoorRun(screen, door) ||
        !CopierRun(dir / "screen.ans", screen, copy) ||
        !CatRun(dir / "screen.ans", screen, cat)) {
      Result("file_display", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    const double dr = static_cast<double>(door.bytes) / door.stream_s / 1e6;
    const double cr = static_cast<double>(cat.bytes) / cat.stream_s / 1e6;
    std::printf(
        "  run %d: door key to first byte %.2f ms, to last %.1f ms (%zu bytes "
        "at %.1f MB/s, content %s); copying program %.2f ms, %.1f ms (%s); "
        "cat %zu bytes at %.1f MB/s (%s)\n",
        run, door.first_s * 1e3, door.total_s * 1e3, door.bytes, dr,
        door.intact ? "intact" : "CHANGED", copy.first_s * 1e3,
        copy.total_s * 1e3, copy.intact ? "intact" : "CHANGED", cat.bytes, cr,
        cat.intact ? "intact" : "CHANGED");
    door_rate.push_back(dr);
    cat_rate.push_back(cr);
    door_total.push_back(door.total_s * 1e3);
    copy_total.push_back(copy.total_s * 1e3);
    door_first.push_back(door.first_s * 1e3);
    copy_first.push_back(copy.first_s * 1e3);
    if (!door.intact) {
      Result("file_display", "content", "changed", "-", "-", "MISS");
    }
  }
  const double median = Median(door_total) / Median(copy_total);
  const double p90 = Percentile(door_total, 90) / Percentile(copy_total, 90);
  const double rate = Median(door_rate) / Median(cat_rate);
  std::printf(
      "  key to last byte: door median %.1f ms, p90 %.1f; the running "
      "program's %.1f ms, p90 %.1f: %.2f x and %.2f x (goals 1.2 x and 1.4 "
      "x); key to the file's first byte: door median %.2f ms, p90 %.2f (the "
      "program's %.2f, %.2f; goal 1 ms); throughput: door %.1f MB/s, cat "
      "%.1f: %.2f (goal at least 0.8)\n",
      Median(door_total), Percentile(door_total, 90), Median(copy_total),
      Percentile(copy_total, 90), median, p90, Median(door_first),
      Percentile(door_first, 90), Median(copy_first),
      Percentile(copy_first, 90), Median(door_rate), Median(cat_rate), rate);
  Result("file_display", "key_to_last_byte_median_ms",
         Fixed(Median(door_total), 1), Fixed(Median(copy_total), 1), "<=1.2x",
         Verdict(median <= 1.2));
  Result("file_display", "key_to_last_byte_p90_ms",
         Fixed(Percentile(door_total, 90), 1),
         Fixed(Percentile(copy_total, 90), 1), "<=1.4x", Verdict(p90 <= 1.4));
  Result("file_display", "key_to_first_byte_ms", Fixed(Median(door_first), 2),
         Fixed(Median(copy_first), 2), "<=1ms",
         Verdict(Median(door_first) <= 1.0));
  Result("file_display", "throughput_mb_per_s", Fixed(Median(door_rate), 1),
         Fixed(Median(cat_rate), 1), ">=0.8x", Verdict(rate >= 0.8));
  return 0;
}
