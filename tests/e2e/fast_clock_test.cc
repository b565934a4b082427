// The real door on a clock that runs ten times as fast (libfaketime, which
// speeds up the door's sleeps as well), from 23:58:40: left alone at the
// number prompt it resets the line three times in each silence window, ends
// the prompt after its limit, across midnight, and wakes only for those
// deadlines, not once a second.
//
// Each tenth of a real second is a second of this clock, so the test
// judges what it saw as a span (the door did it after the last look that
// did not see it, and by the first that did), and a run that a loaded
// machine spoiled is run again, at most three times: one in which the door,
// or this test, waited for a core long enough to move a verdict, or in
// which a reset's reopen came too late for its second.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/moved_clock.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

constexpr double kSpeed = 10;
// The most of this clock that waits for a core may take from a run that is
// judged: half a second, the least of the bounds' margins.
constexpr double kMostLateness = 0.5;
constexpr int kMostRuns = 3;

// The door's voluntary context switches so far: its sleeps.
long Sleeps(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
}

// The real seconds that a task (a /proc directory) has spent runnable but
// waiting for a core; 0 where the kernel does not count them.
double WaitedForACore(const std::string& task) {
  std::ifstream in(task + "/schedstat");
  long long on_core = 0;
  long long waiting = 0;
  if (!(in >> on_core >> waiting)) return 0;
  return static_cast<double>(waiting) / 1e9;
}

// When the door did something, in seconds of its clock since the prompt.
struct Seen {
  double after = -1;  // the start of the last look that did not see it
  double by = std::numeric_limits<double>::infinity();  // the first that did
};

// The line closed by the resets: from its first reset to its reopening.
struct Closed {
  Seen from;
  Seen to;
  // The longest the line was seen open in between: the moment between two
  // resets is shorter than a look.
  double open = 0;
};

struct IdleRun {
  int exit_status = -2;
  std::vector<Closed> closed;
  Seen end;  // the prompt's end: the first byte after it
  bool keyboard_timeout = false;
  long sleeps_before_end = -1;
  long sleeps_at_prompt = -1;
  // Seconds of this clock that the door, since the prompt, or this test,
  // while it waited for the prompt, spent waiting for a core.
  double lateness = 0;

  // A reset's pause leaves 22 ms of this clock (2 real ms) before the next
  // whole second: a reopen that comes later puts the next reset off to the
  // second after, and the window ends a second late with the line open for
  // most of a second inside it. The door acts on its seconds as it should;
  // the machine was too slow for the run to show it.
  bool Slipped() const {
    for (const Closed& window : closed) {
      if (window.open > 0.5) return true;
    }
    return false;
  }
  bool Spoiled() const { return lateness > kMostLateness || Slipped(); }
};

IdleRun IdleAtTheNumberPrompt() {
  IdleRun run;
  NodeFixture node;
  node.WriteStandardNode();
  DoorProcess::Options o = OptionsFor(node);
  o.env = FakeTimeEnvironment({{"FAKETIME", "@2026-12-23 23:58:40 x10"}});
  DoorProcess door(o);
  const std::string door_task = "/proc/" + std::to_string(door.pid());
  const double test_waited = WaitedForACore("/proc/thread-self");
  RunToNumberPrompt(door);
  if (::testing::Test::HasFatalFailure()) return run;
  const auto prompt = std::chrono::steady_clock::now();
  // A prompt seen late makes every time here early by as much.
  const double seen_late =
      kSpeed * (WaitedForACore("/proc/thread-self") - test_waited);
  const double door_waited = WaitedForACore(door_task);
  run.sleeps_at_prompt = Sleeps(door.pid());
  auto fake_seconds = [prompt] {
    return kSpeed * std::chrono::duration<double>(
                        std::chrono::steady_clock::now() - prompt)
                        .count();
  };

  // The line's settings go back to the pseudo-terminal's own (canonical)
  // while a reset has it closed; three resets in a row keep it so for six
  // seconds but for a moment between them, shorter than a look here.
  // The prompt sends nothing while it waits: its end is when the first byte
  // after it comes (not the end of the goodbye, whose sending a loaded
  // machine draws out).
  const size_t prompt_bytes = door.line_output().size();
  double door_late = 0;
  double last_look = 0;
  while (!door.WaitFor("reloads", 0ms) && fake_seconds() < 400) {
    const double look = fake_seconds();
    door.ReadFor(20ms);  // or less: it returns with the first bytes
    const bool ended = door.line_output().size() > prompt_bytes;
    // The resets while it waits; the door puts the line back as it ends.
    const bool closed =
        !ended && (DeviceSettings(door.line_device()).c_lflag & ICANON) != 0;
    const double looked = fake_seconds();
    if (ended && run.end.after < 0) {
      run.end = {last_look, looked};
      door_late = kSpeed * (WaitedForACore(door_task) - door_waited);
    }
    if (closed) {
      // A look that came in the moment between two resets does not split
      // a window.
      if (!run.closed.empty() && look - run.closed.back().to.after < 5) {
        Closed& window = run.closed.back();
        window.open = std::max(window.open, look - window.to.by);
        window.to = {look, Seen().by};
      } else {
        run.closed.push_back({{last_look, looked}, {look, Seen().by}});
      }
    } else if (!run.closed.empty() && run.closed.back().to.by > looked) {
      run.closed.back().to.by = looked;
    }
    if (looked < 290) run.sleeps_before_end = Sleeps(door.pid());
    last_look = look;
  }
  if (run.end.after < 0) run.end = {last_look, fake_seconds()};
  run.keyboard_timeout =
      door.line_output().find("Keyboard timeout") != std::string::npos;
  run.exit_status = door.WaitExit();
  run.lateness = std::max(seen_late, door_late);
  return run;
}

TEST(FastClockTest, AnIdleNumberPromptActsOnItsSecondsAndSleepsBetween) {
  if (const std::string why = WhyNoMovedClock(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  IdleRun run;
  for (int i = 1; i <= kMostRuns; ++i) {
    run = IdleAtTheNumberPrompt();
    if (HasFatalFailure() || !run.Spoiled()) break;
    std::fprintf(stderr,
                 "run %d: %.2f s of the fast clock spent waiting for a "
                 "core%s%s\n",
                 i, run.lateness,
                 run.Slipped() ? ", a reset's reopen past its second" : "",
                 i < kMostRuns ? "; again" : "");
  }
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.exit_status, 0);

  // Silent for 50 and 110 whole seconds of the clock (the prompt began
  // within a second before), then again after each 2-second reset: closed
  // from 50 to 56 and from 110 to 116.
  const std::vector<Closed>& closed = run.closed;
  ASSERT_EQ(closed.size(), 2u)
      << closed.size() << " windows, the first " << closed[0].from.by << "-"
      << closed[0].to.after;
  for (size_t i = 0; i < closed.size(); ++i) {
    const double start = i == 0 ? 50 : 110;
    EXPECT_GT(closed[i].from.by, start - 1.5) << i;
    EXPECT_LT(closed[i].from.after, start + 1) << i;
    EXPECT_GT(closed[i].to.by, start + 4.5) << i;
    EXPECT_LT(closed[i].to.after, start + 6.5) << i;
  }
  // The prompt's 299 seconds are over in the 300th (the exact second is
  // pinned on the fake clock of the unit tests). The inactivity end, the
  // next deadline a second or two on, must not be what ended it.
  EXPECT_GT(run.end.by, 298.5);
  EXPECT_LT(run.end.after, 305);
  EXPECT_FALSE(run.keyboard_timeout);
  // Six resets and their pauses (with no console the status refreshes wake
  // nothing): about twelve sleeps in five minutes, where a sleep each second
  // made three hundred.
  ASSERT_GE(run.sleeps_before_end, 0);
  EXPECT_LT(run.sleeps_before_end - run.sleeps_at_prompt, 60);
}

}  // namespace
}  // namespace qorvetta
