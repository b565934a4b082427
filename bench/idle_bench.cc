// What a door costs the machine while it waits at the number prompt: its CPU
// time and its wake-ups (context switches) over the prompt's whole life
// (its own limit ends it after 299 seconds, so 290 of them are measured),
// with each kind of sysop's console side by side: none, a terminal (a
// pseudo-terminal), a socket console (`listen:`) nobody attaches to, and one
// an `--attach` client watches; against a loop that polls the same kind of
// line without waiting.
//
//   idle_bench [--runs N] [--seconds S] [--spin-seconds S]
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

// Runs the door and a busy-polling loop in turn, samples each process's counters before and after
// a sleep, and turns the differences into rates. IdleDoor and SpinningLoop each bring their child
// to a steady state before handing its pid to Measure, which fills a Usage. The main function
// gathers one pair per run and judges the medians of the door's figures against fixed limits. A
// failed run ends the program with status 1, while a missed limit only prints MISS and still exits
// with 0.
struct Usage {
  double cpu_share = 0;  // of one core
  double wakeups_per_s = 0;
  int64_t wakeups = 0;
  double seconds = 0;
  int64_t ticks = 0;
};

struct Reading {
  int64_t cpu = 0;
  int64_t switches = 0;
  int64_t ticks = 0;
  TimePoint at;
};

Reading Read(pid_t pid) {
  return {ProcessCpuNanos(pid), ProcessContextSwitches(pid),
          ProcessCpuTicks(pid), BenchClock::now()};
}

Usage Between(const Reading& a, const Reading& b) {
  Usage u;
  u.seconds = Seconds(a.at, b.at);
  u.cpu_share = static_cast<double>(b.cpu - a.cpu) / 1e9 / u.seconds;
  u.wakeups = b.switches - a.switches;
  u.wakeups_per_s = static_cast<double>(u.wakeups) / u.seconds;
  u.ticks = b.ticks - a.ticks;
  return u;
}

enum class ConsoleKind { kNone, kTerminal, kUnwatched, kWatched };

const char* const kKindNames[] = {"no console", "a terminal console",
                                  "listen:, nobody attached",
                                  "listen:, attached"};

// One door at its number prompt with its console, and what reads that
// console's terminal so that the door never waits on it.
struct IdleDoor {
  ConsoleKind kind;
  TempDir dir;
  NodeFixture node;
  std::unique_ptr<SparePty> console;  // kTerminal
  std::unique_ptr<PtyChild> attach;   // kWatched: the client's terminal
  std::unique_ptr<PtyChild> door;

  // Reads the door's line and the consoles' terminals.
  void Drain() {
    if (door) door->Drain(0ms);
    if (console) console->Drain();
    if (attach) attach->Drain(0ms);
  }
};

bool Start(IdleDoor& d) {
  d.node.WriteStandardNode();
  PtyChild::Options o = DoorOptions(d.node);
  const std::string socket = d.dir / "node.sock";
  std::string console = "none";
  switch (d.kind) {
    case ConsoleKind::kNone:
      break;
    case ConsoleKind::kTerminal:
      d.console = std::make_unique<SparePty>();
      console = d.console->slave_name();
      break;
    case ConsoleKind::kUnwatched:
    case ConsoleKind::kWatched:
      console = "listen:" + socket;
      break;
  }
  for (auto& e : o.env) {
    if (e.starts_with("LINTEL_CONSOLE=")) e = "LINTEL_CONSOLE=" + console;
  }
  d.door = std::make_unique<PtyChild>(o);
  // The terminal console draws while the door runs: it is read meanwhile.
  if (d.console) {
    const TimePoint end = BenchClock::now() + 2s;
    while (BenchClock::now() < end && !d.door->WaitFor("to Continue", 10ms)) {
      d.console->Drain();
    }
  }
  if (!DriveToNumberPrompt(*d.door)) return false;
  if (d.kind == ConsoleKind::kWatched) {
    PtyChild::Options a;
    a.argv = {DoorBinaryPath(), "--attach", socket};
    a.env = DoorEnvironment();
    a.stdio_on_slave = true;
    d.attach = std::make_unique<PtyChild>(a);
    if (!d.attach->WaitFor("NUMERIC", 10s)) {
      std::fprintf(stderr, "the attach client showed no screen\n");
      return false;
    }
  }
  d.Drain();
  return true;
}

// The doors measured side by side over `seconds`, their terminals read as
// they write (a wake-up of ours, not of theirs).
bool Measure(std::vector<std::unique_ptr<IdleDoor>>& doors, int seconds,
             std::vector<Usage>& usage) {
  std::vector<Reading> before;
  for (auto& d : doors) before.push_back(Read(d->door->pid()));
  const TimePoint end = BenchClock::now() + std::chrono::seconds(seconds);
  for (TimePoint now = BenchClock::now(); now < end; now = BenchClock::now()) {
    std::vector<pollfd> fds;
    for (auto& d : doors) {
      fds.push_back({d->door->master(), POLLIN, 0});
      if (d->console) fds.push_back({d->console->master(), POLLIN, 0});
      if (d->attach) fds.push_back({d->attach->master(), POLLIN, 0});
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    poll(fds.data(), fds.size(), static_cast<int>(left.count()) + 1);
    for (auto& d : doors) d->Drain();
  }
  for (size_t i = 0; i < doors.size(); ++i) {
    usage.push_back(Between(before[i], Read(doors[i]->door->pid())));
    if (kill(doors[i]->door->pid(), 0) != 0 ||
        doors[i]->door->WaitExit(0ms, nullptr)) {
      std::fprintf(stderr, "the door with %s ended while it waited\n",
                   kKindNames[static_cast<int>(doors[i]->kind)]);
      return false;
    }
  }
  return true;
}

bool SpinningLoop(int seconds, Usage& usage) {
  PtyChild::Options o;
  o.argv = {LineToolBinary(), "spin", PtyChild::kLineArgument};
  o.env = DoorEnvironment();
  PtyChild loop(o);
  if (!loop.WaitFor("R", 10s)) {
    std::fprintf(stderr, "the spinning loop did not start\n");
    return false;
  }
  const Reading a = Read(loop.pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  usage = Between(a, Read(loop.pid()));
  return true;
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 1);
  const int seconds = IntOption(argc, argv, "--seconds", 290);
  const int spin_seconds = IntOption(argc, argv, "--spin-seconds", 5);
  std::printf(
      "idle: four doors waiting %d s at the number prompt side by side, one "
      "with each kind of console, against a loop spinning on the same kind "
      "of line for %d s; %d runs (%s)\n",
      seconds, spin_seconds, runs, MachineLoad().c_str());
  constexpr int kKinds = 4;
  std::vector<double> cpu[kKinds], wake[kKinds], loop_cpu, loop_wake;
  for (int run = 1; run <= runs; ++run) {
    std::vector<std::unique_ptr<IdleDoor>> doors;
    for (int k = 0; k < kKinds; ++k) {
      doors.push_back(std::make_unique<IdleDoor>());
      doors.back()->kind = static_cast<ConsoleKind>(k);
      if (!Start(*doors.back())) {
        Result("idle", "run", "failed", "-", "-", "MISS");
        return 1;
      }
    }
    std::vector<Usage> usage;
    Usage loop;
    if (!Measure(doors, seconds, usage) || !SpinningLoop(spin_seconds, loop)) {
      Result("idle", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    for (int k = 0; k < kKinds; ++k) {
      const Usage& u = usage[static_cast<size_t>(k)];
      std::printf(
          "  run %d, %s: %.5f %% of a core (%.3f ms CPU in %.1f s, %lld "
          "ticks), %lld wake-ups (%.3f/s)\n",
          run, kKindNames[k], u.cpu_share * 100, u.cpu_share * u.seconds * 1e3,
          u.seconds, static_cast<long long>(u.ticks),
          static_cast<long long>(u.wakeups), u.wakeups_per_s);
      cpu[k].push_back(u.cpu_share * 100);
      wake[k].push_back(u.wakeups_per_s);
    }
    std::printf(
        "  run %d, the spinning loop: %.1f %% of a core, %.0f "
        "wake-ups/s\n",
        run, loop.cpu_share * 100, loop.wakeups_per_s);
    loop_cpu.push_back(loop.cpu_share * 100);
    loop_wake.push_back(loop.wakeups_per_s);
  }
  std::printf(
      "  the spinning loop, for scale: %.1f %% of a core, %.0f wake-ups/s; "
      "goals: CPU at most 0.002 %% of a core and 0.05 wake-ups a second "
      "with no console or an unwatched listen: console (nobody sees the "
      "status line's refreshes); a console someone watches wakes for them; "
      "OpenDoors' example door on this machine: 0.27 %% of a core, 78 "
      "wake-ups/s\n",
      Median(loop_cpu), Median(loop_wake));
  const char* const kWhat[] = {"none", "terminal", "listen_unattached",
                               "listen_attached"};
  for (int k = 0; k < kKinds; ++k) {
    const bool goal = k == 0 || k == 2;
    const double c = Median(cpu[k]);
    const double w = Median(wake[k]);
    Result("idle", std::string("cpu_percent_") + kWhat[k], Fixed(c, 5), "0",
           goal ? "<=0.002" : "-", goal ? Verdict(c <= 0.002) : "INFO");
    Result("idle", std::string("wakeups_per_s_") + kWhat[k], Fixed(w, 3), "0",
           goal ? "<=0.05" : "-", goal ? Verdict(w <= 0.05) : "INFO");
  }
  return 0;
}
