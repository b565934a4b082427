// Shared pieces of the benchmarks: a child process on a pseudo-terminal
// whose master side we read with timestamps, readings of a process's CPU
// time and context switches from /proc, and the statistics and result lines
// every benchmark prints.
#ifndef QORVETTA_BENCH_BENCH_UTIL_H_
#define QORVETTA_BENCH_BENCH_UTIL_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorvetta::bench {

using BenchClock = std::chrono::steady_clock;
using TimePoint = BenchClock::time_point;

// Seconds between two time points, as a double.
double Seconds(TimePoint from, TimePoint to);

// A program started on a fresh pseudo-terminal. The slave side is kept open
// here too, so that the master never reports a hang-up before the child has
// opened it (a reader would have to sleep and would blur the timings).
class PtyChild {
 public:
  // An argument that stands for the slave's path.
  static constexpr const char* kLineArgument = "{LINE}";

  struct Options {
    std::vector<std::string> argv;  // kLineArgument: the slave's path
    std::vector<std::string> env;   // the whole environment
    std::string cwd;                // empty: keep ours
    bool line_env = false;        // adds LINTEL_COM1=<slave> to the environment
    bool stdio_on_slave = false;  // standard input and output on the slave
    bool raw_slave = false;       // the slave in raw mode before the start
  };

  explicit PtyChild(const Options& options);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slave_name() const { return slave_name_; }
  // The moment just before fork().
  TimePoint started() const { return started_; }

  void Write(std::string_view bytes);
  // Reads what is waiting (up to `timeout`); true when something came.
  // last_read() is the moment that read returned.
  bool Pump(std::chrono::milliseconds timeout);
  // Reads until `text` appears after the mark; the time of the read that
  // completed it, or nothing on time-out.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout,
               TimePoint* when = nullptr, size_t* at = nullptr);
  // Reads until nothing has come for `quiet`.
  void Drain(std::chrono::milliseconds quiet);
  void Mark() { mark_ = out_.size(); }
  void ClearOutput() {
    out_.clear();
    reads_.clear();
    mark_ = 0;
  }
  const std::string& output() const { return out_; }
  TimePoint last_read() const { return last_read_; }
  // When the read that brought the byte at `offset` of output() returned.
  TimePoint ArrivalOf(size_t offset) const;
  // Kills the child (if still running) and reaps it.
  void Kill();
  // Waits for the child's end; its resource usage, or false on time-out.
  bool WaitExit(std::chrono::milliseconds timeout, rusage* usage);

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::string out_;
  size_t mark_ = 0;
  bool reaped_ = false;
  TimePoint started_;
  TimePoint last_read_;
  // The end of output() after each read, and when that read returned.
  std::vector<std::pair<size_t, TimePoint>> reads_;
};

// A pseudo-terminal of our own for a console or an attach client: its
// slave's path, and its master read and dropped by Drain().
class SparePty {
 public:
  SparePty();
  ~SparePty();
  SparePty(const SparePty&) = delete;
  SparePty& operator=(const SparePty&) = delete;
  const std::string& slave_name() const { return slave_name_; }
  int master() const { return master_; }
  // Reads and drops what is waiting.
  void Drain();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

// The environment the end-to-end tests give the door.
std::vector<std::string> DoorEnvironment();
// /bin/cat on `files` (none: it echoes its input), its standard input and
// output on a raw slave: the baseline the door is set against.
PtyChild::Options CatOptions(std::vector<std::string> files = {});
// Our helper program (spinning line reader, one-byte writer).
std::string LineToolBinary();
// The same, loading the door's shared libraries.
std::string LinkedLineToolBinary();
// The door binary under benchmark: BENCH_DOOR when set (another build of
// it, to compare), else the one built beside the benchmarks.
std::string DoorBinaryPath();

// CPU time of every thread of `pid`, in nanoseconds (schedstat), and the
// same from utime + stime in clock ticks (10 ms granularity) as a check.
int64_t ProcessCpuNanos(pid_t pid);
int64_t ProcessCpuTicks(pid_t pid);
// Voluntary + involuntary context switches of every thread of `pid`.
int64_t ProcessContextSwitches(pid_t pid);

double Median(std::vector<double> values);
double Percentile(std::vector<double> values, double p);  // p in [0, 100]

// The machine's load average over one minute and its number of processors.
std::string MachineLoad();

// Prints one summary line that run.sh gathers:
//   RESULT <bench> <what> <value> <floor> <goal> <PASS|MISS|INFO>
// `value` is the door's figure, `floor` the same figure of the baseline
// measured in the same run ("-" when there is none), `goal` what the door's
// must be ("<=1.2x" of the floor, "<=50ms" outright; "-" for none).
void Result(const std::string& bench, const std::string& what,
            const std::string& value, const std::string& floor,
            const std::string& goal, const char* status);
// PASS or MISS.
const char* Verdict(bool met);

// "--runs N" and similar integer options; `fallback` when absent.
int IntOption(int argc, char** argv, const std::string& name, int fallback);

// `v` with `decimals` digits after the point, for a RESULT line.
std::string Fixed(double v, int decimals);

}  // namespace qorvetta::bench

#endif  // QORVETTA_BENCH_BENCH_UTIL_H_
