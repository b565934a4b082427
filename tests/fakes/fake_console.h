// A console for tests: keys queued by the test, the last screen presented
// kept for inspection, nothing drawn.
#ifndef QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_
#define QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "terminal/console.h"
#include "terminal/scan_codes.h"

namespace qorvetta {

class FakeConsole : public Console {
 public:
  static constexpr int kFd = 1002;  // the fake descriptor the clock knows

  void Present(const ScreenImage& image) override {
    last = image;
    ++presents;
    if (on_present) on_present();
  }
  std::string ReadKey() override {
    if (hung_up) gone_seen = true;
    if (keys.empty()) return "";
    if (on_key) on_key();
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  void DiscardKeys() override { keys.clear(); }
  int WaitFd() const override { return gone_seen ? -1 : kFd; }
  bool TerminalGone() override {
    if (hung_up) gone_seen = true;
    return gone_seen;
  }
  bool ShowsNothing() const override { return shows_nothing; }
  std::optional<std::chrono::milliseconds> UntilServiceDue() const override {
    return service_due;
  }
  int Suspend() override {
    ++suspends;
    return terminal_fd;
  }
  void Resume() override { ++resumes; }

  // Queues one PC key text ("a", "\r", std::string("\0H", 2) for Up).
  void Press(std::string key) { keys.push_back(std::move(key)); }

  std::deque<std::string> keys;
  ScreenImage last;
  int presents = 0;
  int suspends = 0;
  int resumes = 0;
  int terminal_fd = -1;  // what Suspend() hands a shell; -1: no terminal
  std::function<void()> on_present;  // called after each Present
  std::function<void()> on_key;      // called as ReadKey hands a key out
  std::optional<std::chrono::milliseconds> service_due;
  bool shows_nothing = false;  // as a headless console
  // The sysop's terminal has hung up: as poll() reports the hang-up, its
  // descriptor is ready for good until the console notices (at the next
  // ReadKey or TerminalGone), and is -1 from then on.
  bool hung_up = false;
  bool gone_seen = false;
};

// PC key texts of the extended keys, for tests.
namespace keys {
inline const std::string kUp = ExtendedKey(scan::kUp);
inline const std::string kDown = ExtendedKey(scan::kDown);
inline const std::string kLeft = ExtendedKey(scan::kLeft);
inline const std::string kRight = ExtendedKey(scan::kRight);
inline const std::string kHome = ExtendedKey(scan::kHome);
inline const std::string kF3 = ExtendedKey(scan::kF3);
inline const std::string kF4 = ExtendedKey(scan::kF4);
inline const std::string kF5 = ExtendedKey(scan::kF5);
inline const std::string kF7 = ExtendedKey(scan::kF7);
inline const std::string kF8 = ExtendedKey(scan::kF8);
inline const std::string kF9 = ExtendedKey(scan::kF9);
inline const std::string kF10 = ExtendedKey(scan::kF10);
inline const std::string kAltX = ExtendedKey(scan::kAltX);
inline const std::string kAltN = ExtendedKey(scan::kAltN);
inline const std::string kEsc = "\x1b";
inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
}  // namespace keys

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_
