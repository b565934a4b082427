// The real door on a clock that runs ten times as fast (libfaketime, which
// speeds up the door's sleeps as well), from 23:58:40: left alone at the
// number prompt it resets the line three times in each silence window, ends
// the prompt after its limit, across midnight, and wakes only for those
// deadlines, not once a second.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

constexpr double kSpeed = 10;

std::string FakeTimeLibrary() {
  for (const char* dir :
       {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
        "/usr/lib/i386-linux-gnu", "/usr/lib"}) {
    const std::string path = std::string(dir) + "/faketime/libfaketime.so.1";
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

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

TEST(FastClockTest, AnIdleNumberPromptActsOnItsSecondsAndSleepsBetween) {
  const std::string library = FakeTimeLibrary();
  if (library.empty()) GTEST_SKIP() << "libfaketime is not installed";
  NodeFixture node;
  node.WriteStandardNode();
  DoorProcess::Options o = OptionsFor(node);
  o.env = {{"LD_PRELOAD", library},
           {"FAKETIME", "@2026-12-23 23:58:40 x10"},
           // A sanitizer build must let the library come first.
           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  DoorProcess door(o);
  RunToNumberPrompt(door);
  const auto prompt = std::chrono::steady_clock::now();
  const long sleeps_at_prompt = Sleeps(door.pid());
  auto fake_seconds = [prompt] {
    return kSpeed * std::chrono::duration<double>(
                        std::chrono::steady_clock::now() - prompt)
                        .count();
  };

  // The line's settings go back to the pseudo-terminal's own (canonical)
  // while a reset has it closed; three resets in a row keep it so for six
  // seconds but for a moment between them, shorter than a look here.
  struct Closed {
    double from;
    double to;
  };
  std::vector<Closed> closed;
  long sleeps_before_end = -1;
  // The prompt sends nothing while it waits: its end is when the first byte
  // after it comes, read as the prompt's own last byte was (not the end of
  // the goodbye, whose sending a loaded machine draws out tenfold here).
  const size_t prompt_bytes = door.line_output().size();
  double end = -1;
  while (!door.WaitFor("reloads", 0ms) && fake_seconds() < 400) {
    door.ReadFor(20ms);  // or less: it returns with the first bytes
    const double at = fake_seconds();
    if (end < 0 && door.line_output().size() > prompt_bytes) end = at;
    // The resets while it waits; the door puts the line back as it ends.
    if (end < 0 && (DeviceSettings(door.line_device()).c_lflag & ICANON) != 0) {
      // A look that came late (a loaded machine) or in the moment between
      // two resets does not split a window.
      if (!closed.empty() && at - closed.back().to < 5) {
        closed.back().to = at;
      } else {
        closed.push_back({at, at});
      }
    }
    if (at < 290) sleeps_before_end = Sleeps(door.pid());
  }
  if (end < 0) end = fake_seconds();
  EXPECT_EQ(door.WaitExit(), 0);

  // Silent for 50 and 110 whole seconds of the clock (the prompt began
  // within a second before), then again after each 2-second reset: closed
  // from 50 for six seconds, and from 110. How long is counted from the
  // window's own start: where in its second the prompt began moves both
  // ends together, and a look here is a fifth of a second of this clock.
  ASSERT_EQ(closed.size(), 2u) << closed.size() << " windows, the first "
                               << closed[0].from << "-" << closed[0].to;
  for (size_t i = 0; i < closed.size(); ++i) {
    const double start = i == 0 ? 50 : 110;
    EXPECT_GT(closed[i].from, start - 1.5) << i;
    EXPECT_LT(closed[i].from, start + 1) << i;
    EXPECT_GT(closed[i].to - closed[i].from, 4.5) << i;
    EXPECT_LT(closed[i].to - closed[i].from, 7.5) << i;
  }
  // The prompt's 299 seconds are over in the 300th (the exact second is
  // pinned on the fake clock of the unit tests). Here each tenth of a real
  // second that a loaded machine keeps the door or this test waiting for a
  // core is a whole second of this clock: the bound allows half a real
  // second. The inactivity end, the next deadline a second or two on, must
  // not be what ended it.
  EXPECT_GT(end, 298.5);
  EXPECT_LT(end, 305);
  EXPECT_EQ(door.line_output().find("Keyboard timeout"), std::string::npos);
  // Six resets and their pauses (with no console the status refreshes wake
  // nothing): about twelve sleeps in five minutes, where a sleep each second
  // made three hundred.
  ASSERT_GE(sleeps_before_end, 0);
  EXPECT_LT(sleeps_before_end - sleeps_at_prompt, 60);
}

}  // namespace
}  // namespace qorvetta
