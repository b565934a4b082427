// A whole door session in memory: fake clock, in-memory line, test console,
// recording runner and system log and a fixed environment, with the session
// built over them.
#ifndef QORVETTA_TESTS_FAKES_SESSION_HARNESS_H_
#define QORVETTA_TESTS_FAKES_SESSION_HARNESS_H_

#include <string>

#include "kit/session.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_console.h"
#include "tests/fakes/memory_line.h"
#include "tests/fakes/recording_runner.h"
#include "tests/fakes/recording_system_log.h"

namespace qorvetta {

struct SessionHarness {
  explicit SessionHarness(std::string command_line = "door.cfg",
                          LocalTime start = {2026, 12, 22, 10, 0, 0});

  MemoryLine& line() { return *ports.line; }

  // Puts the session in the state DoorStart leaves for a remote ANSI caller
  // in colour: the fake line open, the local display on, the carrier watch
  // armed, program constants set.
  void ConnectCaller();

  FakeClock clock;
  MapEnvironment env;
  RecordingRunner runner;
  FakeConsole console;
  FakePortOpener ports;
  RecordingSystemLog system_log;
  Session s;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_SESSION_HARNESS_H_
