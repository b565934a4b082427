// Runs the door binary on a pseudo-terminal line in a prepared node
// directory and walks it through the banner and the introduction screen to
// the number prompt, as a caller would.
#ifndef QORVETTA_BENCH_DOOR_DRIVER_H_
#define QORVETTA_BENCH_DOOR_DRIVER_H_

#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta::bench {

// The door started in `node`'s directory with its door.cfg, the line on a
// fresh pseudo-terminal, no console.
std::unique_ptr<PtyChild> StartDoor(const NodeFixture& node);

// Answers the banner's and the introduction's press-Enter prompts and waits
// until the door shows the number prompt and goes quiet. False (with the
// reason on stderr) when the door does not get there.
bool DriveToNumberPrompt(PtyChild& door);

}  // namespace qorvetta::bench

#endif  // QORVETTA_BENCH_DOOR_DRIVER_H_
