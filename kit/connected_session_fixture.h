// A connected remote ANSI caller over the in-memory harness, with the status
// line wired into ClearScreen as start-up wires it, for the kit's tests.
#ifndef QORVETTA_KIT_CONNECTED_SESSION_FIXTURE_H_
#define QORVETTA_KIT_CONNECTED_SESSION_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "kit/input_line.h"
#include "kit/status_line.h"
#include "tests/fakes/session_harness.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {

class ConnectedSession : public ::testing::Test {
 protected:
  explicit ConnectedSession(LocalTime start = {2026, 12, 22, 10, 0, 0})
      : h(std::make_unique<SessionHarness>("door.cfg", start)) {}

  void SetUp() override { Connect(); }

  // (Re)builds the harness at `start`, connected.
  void Restart(LocalTime start) {
    h = std::make_unique<SessionHarness>("door.cfg", start);
    Connect();
  }

  Session& s() { return h->s; }
  MemoryLine& line() { return h->line(); }
  FakeConsole& console() { return h->console; }
  FakeClock& clock() { return h->clock; }
  int32_t SecondsNow() { return SecondsOfDay(h->clock.Now()); }

  // Runs `action` after `seconds` of fake time.
  void At(double seconds, std::function<void()> action) {
    h->clock.After(
        std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)),
        std::move(action));
  }
  void TypeAt(double seconds, std::string bytes) {
    At(seconds, [this, bytes] { line().Type(bytes); });
  }
  void PressAt(double seconds, std::string key) {
    At(seconds, [this, key] { console().Press(key); });
  }

  // The telephone-number field, the press-Enter field and a chat line.
  static InputArguments NumberField() {
    return {.MaxLength = 10,
            .TimeLimitSeconds = 299,
            .EchoForeground = 14,
            .EchoBackground = 0,
            .AutoEnter = 1,
            .Prompt = "",
            .PromptForeground = 0,
            .PromptBackground = 0,
            .PromptRow = 0,
            .PromptColumn = 0,
            .Echo = 1};
  }
  static InputArguments ChatLine() {
    return {.MaxLength = 0,
            .TimeLimitSeconds = 0,
            .EchoForeground = 10,
            .EchoBackground = 0,
            .AutoEnter = 1,
            .Prompt = "",
            .PromptForeground = 11,
            .PromptBackground = 0,
            .PromptRow = 0,
            .PromptColumn = 0,
            .Echo = 1};
  }

  // Lets DoorExit end the door without writing a drop file, in a scratch
  // directory.
  void AllowDoorEnd() {
    scratch = std::make_unique<TempDir>(true);
    s().caller.DropFileKind = kGtuserBbs;
  }

  std::unique_ptr<SessionHarness> h;
  std::unique_ptr<TempDir> scratch;

 private:
  void Connect() {
    h->ConnectCaller();
    Session& session = h->s;
    session.out.ShowStatusLine = [&session] { ShowStatusLine(session); };
    ShowStatusLine(session);
    h->line().TakeSent();
  }
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_CONNECTED_SESSION_FIXTURE_H_
