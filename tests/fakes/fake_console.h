// A console for tests: keys queued by the test, the last screen presented
// kept for inspection, nothing drawn.
#ifndef QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_
#define QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_

#include <deque>
#include <string>

#include "console/console.h"

namespace qorvetta {

class FakeConsole : public Console {
 public:
  static constexpr int kFd = 1002;  // the fake descriptor the clock knows

  void Present(const LocalScreen& screen) override {
    last = screen;
    ++presents;
  }
  std::string ReadKey() override {
    if (keys.empty()) return "";
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  void DiscardKeys() override { keys.clear(); }
  int WaitFd() const override { return kFd; }
  int Suspend() override {
    ++suspends;
    return terminal_fd;
  }
  void Resume() override { ++resumes; }

  // Queues one PC key text ("a", "\r", std::string("\0H", 2) for Up).
  void Press(std::string key) { keys.push_back(std::move(key)); }

  std::deque<std::string> keys;
  LocalScreen last;
  int presents = 0;
  int suspends = 0;
  int resumes = 0;
  int terminal_fd = -1;  // what Suspend() hands a shell; -1: no terminal
};

// PC key texts of the extended keys, for tests.
namespace keys {
inline std::string Extended(char scan) { return std::string(1, '\0') + scan; }
inline const std::string kUp = Extended(0x48);
inline const std::string kDown = Extended(0x50);
inline const std::string kLeft = Extended(0x4B);
inline const std::string kRight = Extended(0x4D);
inline const std::string kHome = Extended(0x47);
inline const std::string kF3 = Extended(0x3D);
inline const std::string kF4 = Extended(0x3E);
inline const std::string kF5 = Extended(0x3F);
inline const std::string kF7 = Extended(0x41);
inline const std::string kF8 = Extended(0x42);
inline const std::string kF9 = Extended(0x43);
inline const std::string kF10 = Extended(0x44);
inline const std::string kAltX = Extended(0x2D);
inline const std::string kAltN = Extended(0x31);
inline const std::string kEsc = "\x1b";
inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
}  // namespace keys

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_FAKE_CONSOLE_H_
