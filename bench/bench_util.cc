#include "bench/bench_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qorvetta::bench {

double Seconds(TimePoint from, TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

namespace {

// A fresh pseudo-terminal of 25 × 80, both sides closed on exec.
void OpenPty(int& master, int& slave, std::string& slave_name) {
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  slave_name = name;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &ws);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
}

}  // namespace

PtyChild::PtyChild(const Options& options) {
  OpenPty(master_, slave_, slave_name_);
  if (options.raw_slave) {
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }

  std::vector<std::string> env = options.env;
  if (options.line_env) env.push_back("LINTEL_COM1=" + slave_name_);
  std::vector<std::string> args = options.argv;
  for (auto& a : args) {
    if (a == kLineArgument) a = slave_name_;
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  started_ = BenchClock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();
    const int null_fd = open("/dev/null", O_RDWR);
    if (options.stdio_on_slave) {
      dup2(slave_, 0);
      dup2(slave_, 1);
    } else {
      dup2(null_fd, 0);
      dup2(null_fd, 1);
    }
    dup2(null_fd, 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  Kill();
  close(master_);
  close(slave_);
}

// Loops because a terminal may accept only part of the bytes at a time. An error ends it without a
// report, so the caller notices only by the missing answer.
void PtyChild::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool PtyChild::Pump(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  int r = poll(&p, 1, static_cast<int>(timeout.count()));
  if (r <= 0 || (p.revents & POLLIN) == 0) return false;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  out_.append(buf, static_cast<size_t>(n));
  last_read_ = BenchClock::now();
  reads_.emplace_back(out_.size(), last_read_);
  return true;
}

TimePoint PtyChild::ArrivalOf(size_t offset) const {
  const auto it =
      std::upper_bound(reads_.begin(), reads_.end(), offset,
                       [](size_t at, const std::pair<size_t, TimePoint>& read) {
                         return at < read.first;
                       });
  return it == reads_.end() ? last_read_ : it->second;
}

SparePty::SparePty() {
  OpenPty(master_, slave_, slave_name_);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

SparePty::~SparePty() {
  close(master_);
  close(slave_);
}

void SparePty::Drain() {
  char buf[65536];
  while (read(master_, buf, sizeof buf) > 0) {
  }
}

bool PtyChild::WaitFor(std::string_view text, std::chrono::milliseconds timeout,
                       TimePoint* when, size_t* at) {
  const TimePoint end = BenchClock::now() + timeout;
  size_t from = mark_;
  for (;;) {
    size_t found = out_.find(text, from);
    if (found != std::string::npos) {
      if (at) *at = found;
      // This is the time of the latest read, which completed the text only if the text was not
      // already in the buffer when the call began.
      if (when) *when = last_read_;
      return true;
    }
    // Only the new bytes and a possible split match are searched again. With 100 bytes held and an
    // 11-byte text the next search starts at 90, as the last 10 bytes may be the start of a match.
    // The size test keeps the unsigned subtraction from wrapping.
    if (out_.size() >= text.size()) {
      from = std::max(mark_, out_.size() - text.size() + 1);
    }
    const TimePoint now = BenchClock::now();
    if (now >= end) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    // The cast rounds down, so 0.4 ms left would become a zero time-out and a busy loop; the added
    // millisecond prevents that.
    Pump(std::min(left + std::chrono::milliseconds(1),
                  std::chrono::milliseconds(100)));
  }
}

void PtyChild::Drain(std::chrono::milliseconds quiet) {
  while (Pump(quiet)) {
  }
}

void PtyChild::Kill() {
  // Once reaped, the process number may belong to another program, so it must not be signalled
  // again.
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

// Output is read while waiting, since a child blocked on a full terminal buffer would never exit.
// A child already reaped gives false and leaves `usage` untouched.
bool PtyChild::WaitExit(std::chrono::milliseconds timeout, rusage* usage) {
  if (reaped_) return false;
  const TimePoint end = BenchClock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = wait4(pid_, &status, WNOHANG, usage);
    if (r == pid_) {
      reaped_ = true;
      return true;
    }
    if (BenchClock::now() >= end) return false;
    Pump(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> DoorEnvironment() {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp", "TERM=xterm",
          "LANG=C.UTF-8", "LINTEL_CONSOLE=none"};
}

PtyChild::Options CatOptions(std::vector<std::string> files) {
  PtyChild::Options o;
  o.argv = {"/bin/cat"};
  o.argv.insert(o.argv.end(), files.begin(), files.end());
  o.env = DoorEnvironment();
  o.stdio_on_slave = true;
  o.raw_slave = true;
  return o;
}

std::string LineToolBinary() { return QORVETTA_BENCH_LINE_TOOL; }
std::string LinkedLineToolBinary() { return QORVETTA_BENCH_LINKED_TOOL; }
std::string DoorBinaryPath() {
  const char* other = std::getenv("BENCH_DOOR");
  return other != nullptr && *other != '\0' ? other : QORVETTA_BENCH_DOOR;
}

namespace {

std::vector<std::string> Threads(pid_t pid) {
  std::vector<std::string> tids;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') tids.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
  }
  return tids;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int64_t ProcessCpuNanos(pid_t pid) {
  int64_t total = 0;
  for (const auto& task : Threads(pid)) {
    // A thread that ended since the listing gives an empty text, and its share stays 0.
    std::istringstream in(ReadAll(task + "/schedstat"));
    int64_t ns = 0;
    in >> ns;
    total += ns;
  }
  return total;
}

int64_t ProcessCpuTicks(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // Fields after the command name, which sits in parentheses.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(stat.substr(close + 2));
  std::vector<std::string> fields;
  std::string f;
  while (in >> f) fields.push_back(f);
  // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
  if (fields.size() < 13) return 0;
  // The first entry, index 0, is field 3 of the line, so index 11 is field 14.
  return std::stoll(fields[11]) + std::stoll(fields[12]);
}

int64_t ProcessContextSwitches(pid_t pid) {
  int64_t total = 0;
  for (const auto& task : Threads(pid)) {
    std::istringstream in(ReadAll(task + "/status"));
    std::string line;
    while (std::getline(in, line)) {
      // Matching at position 0 keeps the two names apart, since the first is contained in the
      // second.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::stoll(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

double Median(std::vector<double> values) { return Percentile(values, 50); }

// Works on its own copy, so the caller's order is kept. For 10, 20, 30, 40, 50 and p = 90 the rank
// is 3.6, which gives 40 + 10 * 0.6 = 46.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Linear interpolation between closest ranks.
  const double rank = p / 100.0 * static_cast<double>(values.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(rank));
  const size_t hi = std::min(lo + 1, values.size() - 1);
  const double frac = rank - static_cast<double>(lo);
  return values[lo] + (values[hi] - values[lo]) * frac;
}

std::string MachineLoad() {
  std::istringstream in(ReadAll("/proc/loadavg"));
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return "load average " + one + " " + five + " " + fifteen + " on " +
         std::to_string(std::thread::hardware_concurrency()) + " processors";
}

void Result(const std::string& bench, const std::string& what,
            const std::string& value, const std::string& floor,
            const std::string& goal, const char* status) {
  std::printf("RESULT %s %s %s %s %s %s\n", bench.c_str(), what.c_str(),
              value.c_str(), floor.c_str(), goal.c_str(), status);
  std::fflush(stdout);
}

const char* Verdict(bool met) { return met ? "PASS" : "MISS"; }

int IntOption(int argc, char** argv, const std::string& name, int fallback) {
  // A name given as the last argument has no value and yields the fallback; the first match wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace qorvetta::bench
