// The register of used numbers at scale, as a door meets it: one look-up and
// append of a new number in a QORUSED.DAT of a million records (the whole
// file is read), each in a fresh process, against a fresh process reading
// the same file with plain read() calls; the same look-up repeated in one
// process; and, in the real door, the time from the tenth digit to the
// result screen with that register and with an empty one (the register's
// part, against the plain read), and the door's own peak memory with
// registers of very different sizes.
//
//   register_bench [--runs N] [--records R]
//   register_bench --one-shot PATH NUMBER | --plain-read PATH
//                  (prints the microseconds the work took, then exits)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"
#include "door/used_register.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

const std::string kNewNumber = "5550001234";

// Nobody else holds the register here.
bool NoWait() { return false; }

// A register of `records` distinct numbers, none of them kNewNumber or the
// node fixture's 5551234567.
void WriteRegister(const std::string& path, int64_t records) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string chunk;
  char record[32];
  for (int64_t i = 0; i < records; ++i) {
    std::snprintf(record, sizeof record, "%010lld     ",
                  static_cast<long long>(2000000000LL + i));
    chunk.append(record, kRegisterRecordSize);
    if (chunk.size() >= (1 << 20) || i + 1 == records) {
      if (write(fd, chunk.data(), chunk.size()) !=
          static_cast<ssize_t>(chunk.size())) {
        std::perror("write");
      }
      chunk.clear();
    }
  }
  close(fd);
}

// The floor: the whole file read with read() calls of 128 KiB (as cat
// reads) into a page-aligned buffer; the bytes read.
size_t ReadWhole(const std::string& path) {
  alignas(4096) static char buf[128 << 10];
  const int fd = open(path.c_str(), O_RDONLY);
  size_t total = 0;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  close(fd);
  return total;
}

void Truncate(const std::string& path, int64_t records) {
  if (truncate(path.c_str(), records * kRegisterRecordSize) != 0) {
    std::perror("truncate");
  }
}

struct ChildRun {
  double value = -1;  // the number the child printed
};

// Runs this program again with `args`; it prints one number.
ChildRun RunChild(const std::vector<std::string>& args) {
  char exe[4096] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) < 0) return {};
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv = {exe};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe, argv.data());
    _exit(127);
  }
  close(out[1]);
  char text[64] = {};
  ssize_t n = read(out[0], text, sizeof text - 1);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  if (n > 0) run.value = std::atof(text);
  return run;
}

int OneShotChild(const std::string& path, const std::string& number) {
  const TimePoint t0 = BenchClock::now();
  const RegisterResult r = RegisterNumber(path, number, NoWait);
  const TimePoint t1 = BenchClock::now();
  std::printf("%.1f\n", Seconds(t0, t1) * 1e6);
  return r == RegisterResult::kAdded ? 0 : 3;
}

int PlainReadChild(const std::string& path) {
  const TimePoint t0 = BenchClock::now();
  const size_t bytes = ReadWhole(path);
  const TimePoint t1 = BenchClock::now();
  std::printf("%.1f\n", Seconds(t0, t1) * 1e6);
  return bytes > 0 ? 0 : 1;
}

std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The peak resident memory of process `pid` since its exec (VmHWM), in KiB.
long PeakKib(pid_t pid) {
  FILE* f =
      std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

struct DoorLookUp {
  double ms = -1;      // the tenth digit to the result screen
  long peak_kib = -1;  // the door's peak memory once it shows the result
};

// The caller's tenth digit to the first byte of the result screen in the
// real door, and the door's own peak memory then; ms < 0 on failure.
DoorLookUp TenthDigitToResult(const NodeFixture& node) {
  DoorLookUp r;
  auto door = StartDoor(node);
  if (!DriveToNumberPrompt(*door)) return r;
  door->Write("555123456");
  door->Drain(100ms);  // the echo of the nine digits
  door->Mark();
  const TimePoint t0 = BenchClock::now();
  door->Write("7");
  TimePoint when;
  if (!door->WaitFor("You are verified!", 15s, &when)) return r;
  r.peak_kib = PeakKib(door->pid());
  door->Kill();
  r.ms = Seconds(t0, when) * 1e3;
  return r;
}

double Spread(const std::vector<double>& v) {
  return Percentile(v, 90) - Percentile(v, 10);
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta;
  using namespace qorvetta::bench;
  if (argc == 4 && std::strcmp(argv[1], "--one-shot") == 0) {
    return OneShotChild(argv[2], argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--plain-read") == 0) {
    return PlainReadChild(argv[2]);
  }

  const int runs = IntOption(argc, argv, "--runs", 21);
  const int64_t records = IntOption(argc, argv, "--records", 1000000);
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  WriteRegister(path, records);
  std::printf(
      "register: look-up and append of a new number in a QORUSED.DAT of %lld "
      "records (%lld bytes), file in the page cache; %d runs of each, in "
      "turn (%s)\n",
      static_cast<long long>(records),
      static_cast<long long>(records * kRegisterRecordSize), runs,
      MachineLoad().c_str());

  ReadWhole(path);  // into the page cache
  // One look-up in a fresh process, as the door makes it, against a fresh
  // process reading the file; each timed inside the child, around the work.
  std::vector<double> shot, plain;
  for (int run = 0; run < runs; ++run) {
    const ChildRun r = RunChild({"--one-shot", path, kNewNumber});
    Truncate(path, records);
    const ChildRun p = RunChild({"--plain-read", path});
    if (r.value < 0 || p.value < 0) {
      Result("register", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    shot.push_back(r.value / 1e3);
    plain.push_back(p.value / 1e3);
  }
  const double one_shot = Median(shot) / Median(plain);
  std::printf(
      "  one look-up + append in a fresh process: median %.2f ms (p10-p90 "
      "spread %.2f); plain read in a fresh process: median %.2f ms (spread "
      "%.2f); ratio %.2f x (goal within 1.3 x)\n",
      Median(shot), Spread(shot), Median(plain), Spread(plain), one_shot);
  Result("register", "one_shot_ms", Format("%.2f", Median(shot)),
         Format("%.2f", Median(plain)), "<=1.3x", Verdict(one_shot <= 1.3));

  // The same look-up repeated in this process (warm buffers and caches).
  std::vector<double> reg, rd;
  for (int run = 0; run < runs; ++run) {
    TimePoint t0 = BenchClock::now();
    const RegisterResult r = RegisterNumber(path, kNewNumber, NoWait);
    TimePoint t1 = BenchClock::now();
    Truncate(path, records);
    if (r != RegisterResult::kAdded) {
      Result("register", "run", "not_added", "-", "-", "MISS");
      return 1;
    }
    TimePoint t2 = BenchClock::now();
    const size_t bytes = ReadWhole(path);
    TimePoint t3 = BenchClock::now();
    if (bytes != static_cast<size_t>(records * kRegisterRecordSize)) return 1;
    reg.push_back(Seconds(t0, t1) * 1e3);
    rd.push_back(Seconds(t2, t3) * 1e3);
  }
  const double ratio = Median(reg) / Median(rd);
  std::printf(
      "  repeated in one process: median %.2f ms (spread %.2f); read(): "
      "median %.2f ms (spread %.2f); ratio %.2f x (goal within 1.5 x)\n",
      Median(reg), Spread(reg), Median(rd), Spread(rd), ratio);
  Result("register", "repeated_ms", Format("%.2f", Median(reg)),
         Format("%.2f", Median(rd)), "<=1.5x", Verdict(ratio <= 1.5));

  // In the real door: the tenth digit to the result screen, with this
  // register and with an empty one (no Upgrade.bat, whose shell would blur
  // the difference; both log the same).
  NodeFixture node;
  node.WriteStandardNode();
  unlink((node.dir / "Upgrade.bat").c_str());
  const std::string node_register = node.dir / "QORUSED.DAT";
  std::vector<double> big, empty;
  for (int run = 0; run < std::max(3, runs / 3); ++run) {
    WriteRegister(node_register, records);
    ReadWhole(node_register);
    const DoorLookUp b = TenthDigitToResult(node);
    WriteRegister(node_register, 0);
    const DoorLookUp e = TenthDigitToResult(node);
    if (b.ms < 0 || e.ms < 0) {
      Result("register", "door_run", "failed", "-", "-", "MISS");
      return 1;
    }
    big.push_back(b.ms);
    empty.push_back(e.ms);
  }
  const double part = Median(big) - Median(empty);
  std::printf(
      "  in the door, tenth digit to the result screen: median %.2f ms with "
      "%lld records (spread %.2f), %.2f ms with an empty register (spread "
      "%.2f): the register's part %.2f ms, %.2f x the plain read above\n",
      Median(big), static_cast<long long>(records), Spread(big), Median(empty),
      Spread(empty), part, part / Median(plain));
  Result("register", "door_register_part_ms", Format("%.2f", part),
         Format("%.2f", Median(plain)), "-", "INFO");

  // The door's own peak memory once it shows the result, for three sizes
  // of register, against the same call with an empty one.
  WriteRegister(node_register, 0);
  const long floor_kib = TenthDigitToResult(node).peak_kib;
  long worst = 0;
  for (int64_t n : {int64_t{1000}, records, int64_t{4} * records}) {
    WriteRegister(node_register, n);
    const long kib = TenthDigitToResult(node).peak_kib;
    worst = kib < 0 ? std::max(worst, 1L << 30) : std::max(worst, kib);
    std::printf("  the door's peak memory with %lld records: %ld KiB\n",
                static_cast<long long>(n), kib);
  }
  std::printf(
      "  (with an empty register: %ld KiB); goal at most 3 MB whatever the "
      "register's size\n",
      floor_kib);
  Result("register", "door_peak_memory_kib", std::to_string(worst),
         std::to_string(floor_kib), "<=3072", Verdict(worst <= 3072));
  return 0;
}
