// The register of used numbers at scale: one look-up and append of a new
// number in a QORUSED.DAT of a million records (the whole file is read),
// against reading the same file with large read() calls; and the peak memory
// of a fresh process doing one look-up and append, for registers of very
// different sizes.
//
//   register_bench [--runs N] [--records R]
//   register_bench --child PATH NUMBER   (one look-up and append, then exit)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "door/used_register.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta::bench {
namespace {

const std::string kNewNumber = "5550001234";

// A register of `records` distinct numbers, none of them kNewNumber.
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

// Reads the whole file in 1 MiB read() calls; the bytes read.
size_t ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  size_t total = 0;
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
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

// The peak resident size, in KiB, of a fresh process of ours running one
// look-up and append (`number` empty: the process does nothing else).
long ChildPeakKib(const std::string& self, const std::string& path,
                  const std::string& number) {
  pid_t pid = fork();
  if (pid == 0) {
    if (number.empty()) {
      execl(self.c_str(), self.c_str(), "--idle-child", nullptr);
    } else {
      execl(self.c_str(), self.c_str(), "--child", path.c_str(), number.c_str(),
            nullptr);
    }
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta;
  using namespace qorvetta::bench;
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    return RegisterNumber(argv[2], argv[3]) == RegisterResult::kAdded ? 0 : 3;
  }
  if (argc == 2 && std::strcmp(argv[1], "--idle-child") == 0) return 0;

  const int runs = IntOption(argc, argv, "--runs", 21);
  const int64_t records = IntOption(argc, argv, "--records", 1000000);
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  WriteRegister(path, records);
  std::printf(
      "register: look-up and append of a new number in a QORUSED.DAT of %lld "
      "records (%lld bytes), against reading it with 1 MiB read() calls; %d "
      "runs each, file in the page cache (%s)\n",
      static_cast<long long>(records),
      static_cast<long long>(records * kRegisterRecordSize), runs,
      MachineLoad().c_str());

  ReadWhole(path);  // into the page cache
  std::vector<double> reg, rd;
  for (int run = 0; run < runs; ++run) {
    TimePoint t0 = BenchClock::now();
    const RegisterResult r = RegisterNumber(path, kNewNumber);
    TimePoint t1 = BenchClock::now();
    Truncate(path, records);
    if (r != RegisterResult::kAdded) {
      Result("register", "run", "not_added", "-", "MISS");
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
      "  look-up + append: median %.2f ms (min %.2f); read(): median %.2f ms "
      "(min %.2f); ratio %.2f x (goal within 1.5 x)\n",
      Median(reg), Percentile(reg, 0), Median(rd), Percentile(rd, 0), ratio);
  Result("register", "lookup_append_vs_read_x", Format("%.2f", ratio), "<=1.5",
         ratio <= 1.5 ? "PASS" : "MISS");

  // Peak memory of one look-up and append, for three sizes of register.
  const std::string self = "/proc/self/exe";
  char exe[4096] = {};
  if (readlink(self.c_str(), exe, sizeof exe - 1) < 0) return 1;
  const long floor_kib = ChildPeakKib(exe, "", "");
  long worst = 0;
  for (int64_t n : {int64_t{1000}, records, int64_t{4} * records}) {
    const std::string p = dir / ("SIZE" + std::to_string(n) + ".DAT");
    WriteRegister(p, n);
    const long kib = ChildPeakKib(exe, p, kNewNumber);
    worst = std::max(worst, kib);
    std::printf(
        "  peak memory of one look-up + append, %lld records: %ld KiB"
        "\n",
        static_cast<long long>(n), kib);
    unlink(p.c_str());
  }
  std::printf(
      "  (the same process doing nothing: %ld KiB); goal under 8 MB whatever "
      "the register's size\n",
      floor_kib);
  Result("register", "peak_memory_kib", std::to_string(worst), "<8192",
         worst > 0 && worst < 8192 ? "PASS" : "MISS");
  return 0;
}
