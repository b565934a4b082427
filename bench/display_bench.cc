// The output path's own cost: 1 MB of text through DisplayText (both
// screens, as the door shows every text) and through ComSendString (the line
// alone) to a pseudo-terminal, against one write() of the same bytes. A
// reader thread drains the master side; each case is timed from its start to
// the arrival of a marker byte written after it.
//
//   display_bench [--runs N]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "bench/bench_util.h"
#include "dropfiles/caller_record.h"
#include "output/display_text.h"
#include "output/output.h"
#include "platform/environment.h"
#include "serial/com.h"
#include "serial/port.h"
#include "terminal/local_screen.h"

namespace qorvetta::bench {
namespace {

constexpr char kMarker = '\x02';
constexpr size_t kMegabyte = 1024 * 1024;

// Drains the master side; counts bytes and notes when the marker came.
class Reader {
 public:
  explicit Reader(int master) : master_(master), thread_([this] { Run(); }) {}
  ~Reader() {
    stop_ = true;
    thread_.join();
  }
  void Reset() {
    bytes_ = 0;
    seen_ = false;
  }
  // Waits for the marker; the seconds from `start` to its arrival.
  double WaitMarker(TimePoint start) {
    while (!seen_) std::this_thread::yield();
    return Seconds(start, when_);
  }
  size_t bytes() const { return bytes_; }

 private:
  void Run() {
    char buf[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      const TimePoint now = BenchClock::now();
      const void* marker = memchr(buf, kMarker, static_cast<size_t>(n));
      bytes_ += static_cast<size_t>(n);
      if (marker) {
        when_ = now;
        seen_ = true;
      }
    }
  }

  int master_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> seen_{false};
  std::atomic<size_t> bytes_{0};
  TimePoint when_;
  std::thread thread_;
};

// Lines of 78 characters, the text a door shows.
std::vector<std::string> Lines(size_t total) {
  std::vector<std::string> lines;
  size_t bytes = 0;
  int n = 0;
  while (bytes < total) {
    std::string line = "Line " + std::to_string(n++) + " ";
    while (line.size() < 78) line += "The quick brown fox jumps. ";
    line.resize(std::min<size_t>(78, total - bytes));
    bytes += line.size() + 2;
    lines.push_back(line);
  }
  return lines;
}

struct Case {
  const char* name;
  std::function<void()> send;
};

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta;
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 5);

  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  MapEnvironment env;
  env.Set("LINTEL_COM1", name);
  std::unique_ptr<PortOpener> opener = RealPortOpener(env);
  CallerRecord caller;
  caller.Ansi = true;
  caller.Color = true;
  caller.LocalDisplayOn = true;  // the sysop's screen model is kept up to date
  Com com(*opener);
  com.ComOpen(ComBackend::kBuiltIn, 1);
  LocalScreen local;
  std::string input_result;
  Output out(caller, com, local, input_result);

  const std::vector<std::string> lines = Lines(kMegabyte);
  std::string whole;
  for (const auto& l : lines) whole += l + "\r\n";

  Reader reader(master);
  const std::vector<Case> cases = {
      {"DisplayText, a call a line",
       [&] {
         for (const auto& l : lines) {
           DisplayText(out, std::string_view(l),
                       {.foreground = 7, .new_line = true});
         }
       }},
      {"DisplayText, one call",
       [&] { DisplayText(out, std::string_view(whole), {.foreground = 7}); }},
      {"ComSendString, a call a line",
       [&] {
         for (const auto& l : lines) {
           com.ComSendString(l);
           com.ComSendString("\r\n");
         }
       }},
      {"ComSendString, one call", [&] { com.ComSendString(whole); }},
      {"one write()",
       [&] {
         size_t done = 0;
         while (done < whole.size()) {
           ssize_t n = write(slave, whole.data() + done, whole.size() - done);
           if (n <= 0) break;
           done += static_cast<size_t>(n);
         }
       }},
  };

  std::printf(
      "display: %zu bytes (%zu lines of 78 characters + CR LF) to a "
      "pseudo-terminal, each way against one write(); %d runs (%s)\n",
      whole.size(), lines.size(), runs, MachineLoad().c_str());
  std::vector<std::vector<double>> seconds(cases.size());
  std::vector<size_t> line_bytes(cases.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t c = 0; c < cases.size(); ++c) {
      reader.Reset();
      const TimePoint start = BenchClock::now();
      cases[c].send();
      if (write(slave, &kMarker, 1) != 1) return 1;
      seconds[c].push_back(reader.WaitMarker(start));
      line_bytes[c] = reader.bytes() - 1;
    }
  }
  const double baseline = Median(seconds.back());
  for (size_t c = 0; c < cases.size(); ++c) {
    const double s = Median(seconds[c]);
    std::printf(
        "  %-30s %8.2f ms  %7.1f MB/s of text  %8zu bytes on the line"
        "  %6.2f x one write()\n",
        cases[c].name, s * 1e3, static_cast<double>(whole.size()) / s / 1e6,
        line_bytes[c], s / baseline);
  }
  const std::string floor = Fixed(baseline * 1e3, 2);
  Result("display", "display_text_per_line_ms",
         Fixed(Median(seconds[0]) * 1e3, 2), floor, "-", "INFO");
  Result("display", "com_send_string_one_call_ms",
         Fixed(Median(seconds[3]) * 1e3, 2), floor, "-", "INFO");
  com.ComClose();
  close(master);
  close(slave);
  return 0;
}
