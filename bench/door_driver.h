// Runs the door binary on a pseudo-terminal line in a prepared node
// directory and walks it through the banner and the introduction screen to
// the number prompt, as a caller would.
#ifndef QORVETTA_BENCH_DOOR_DRIVER_H_
#define QORVETTA_BENCH_DOOR_DRIVER_H_

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta::bench {

// How the door (`binary`, by default the one under benchmark) is started in
// `node`'s directory with its door.cfg, the line on a fresh pseudo-terminal,
// no console.
PtyChild::Options DoorOptions(const NodeFixture& node,
                              const std::string& binary = DoorBinaryPath());
// The door started so.
std::unique_ptr<PtyChild> StartDoor(
    const NodeFixture& node, const std::string& binary = DoorBinaryPath());

// Starts a child with `options`: the seconds from its fork to the first
// byte it sent on the line; false when nothing came within 15 seconds. The
// child is killed then.
bool FirstByte(const PtyChild::Options& options, double& seconds);

// What processes hold in memory, from /proc/<pid>/smaps_rollup.
struct Memory {
  long rss_kib = 0;  // the first process's
  long pss_kib = 0;  // summed over all
};
Memory Measure(const std::vector<std::unique_ptr<PtyChild>>& children);

// `count` doors (`binary`) in one node directory, each at the number
// prompt: all are walked through their prompts side by side, step by step,
// so that none is left waiting long enough to meet its line resets (after
// 50 silent seconds), which drop what is typed meanwhile.
bool IdleDoors(int count, Memory& memory,
               const std::string& binary = DoorBinaryPath());

// Answers the banner's and the introduction's press-Enter prompts and waits
// until the door shows the number prompt and goes quiet. False (with the
// reason on stderr) when the door does not get there.
bool DriveToNumberPrompt(PtyChild& door);

}  // namespace qorvetta::bench

#endif  // QORVETTA_BENCH_DOOR_DRIVER_H_
