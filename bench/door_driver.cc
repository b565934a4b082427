/*
 * Starts the door with its line on a pseudo-terminal, then alternates between waiting for a prompt
 * and answering it. Each wait searches only behind the mark, so the mark moves before each answer.
 */
#include "bench/door_driver.h"

#include <cstdio>

namespace qorvetta::bench {

using namespace std::chrono_literals;

std::unique_ptr<PtyChild> StartDoor(const NodeFixture& node) {
  PtyChild::Options o;
  o.argv = {DoorBinaryPath(), node.dir / "door.cfg"};
  o.env = DoorEnvironment();
  o.cwd = node.dir.path();
  o.line_env = true;
  return std::make_unique<PtyChild>(o);
}

namespace {

bool Step(PtyChild& door, const char* text) {
  if (door.WaitFor(text, 15s)) return true;
  std::fprintf(stderr, "the door did not show \"%s\"; it sent %zu bytes\n",
               text, door.output().size());
  return false;
}

}  // namespace

bool DriveToNumberPrompt(PtyChild& door) {
  if (!Step(door, "to Continue")) return false;  // the banner
  // Both screens show the same prompt text; without this the next step would match the banner
  // again.
  door.Mark();
  door.Write("\r");
  if (!Step(door, "to Continue")) return false;  // the introduction screen
  door.Mark();
  door.Write("\r");
  if (!Step(door, "NUMERIC   ONLY!")) return false;
  // Lets the rest of the screen arrive, so that it isn't taken for the echo of the first key.
  door.Drain(300ms);
  door.Mark();
  return true;
}

}  // namespace qorvetta::bench
