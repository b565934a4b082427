// What every run of the door must leave behind, whichever way it ended: a
// whole DOOR.SYS, the line's settings as they were, no process of its own.
#ifndef QORVETTA_TESTS_E2E_END_CHECKS_H_
#define QORVETTA_TESTS_E2E_END_CHECKS_H_

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/write_watch.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {

// The door in `node`, on its door.cfg, its line a pseudo-terminal.
inline DoorProcess::Options OptionsFor(const NodeFixture& node) {
  DoorProcess::Options o;
  o.node_dir = node.dir.path();
  o.args = {node.dir / "door.cfg"};
  return o;
}

// A test of the door on the standard node (every check on, DOOR.SYS).
// `Base` is ::testing::Test or a ::testing::TestWithParam<>.
template <class Base = ::testing::Test>
class OnStandardNode : public Base {
 protected:
  void SetUp() override { node_.WriteStandardNode(); }

  DoorProcess::Options Options() const { return OptionsFor(node_); }

  NodeFixture node_;
};

// The user and group nobody: an owner other than root, a user to run as.
inline constexpr int kNobody = 65534;

// The bytes of a system file, for a copy in the node directory: the tests
// never touch the real one.
inline std::string SystemFileCopy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A screen that moves the cursor, so that it goes out whole, in one send of
// some 300 KB that a caller who is gone or slow never takes in time.
inline std::string LongAnimation() {
  std::string text = "\x1b[2J\x1b[A";
  for (int i = 0; i < 4000; ++i) {
    text += "Line " + std::to_string(100000 + i) +
            " of a long animation: the quick brown fox jumps over the dog\r\n";
  }
  return text;
}

// The input field's empty prompt: sent once the door has discarded what was
// typed ahead and waits for the number.
inline const std::string kFieldReady = "\x1b[10;30f\x1b[0;30;40m\x1b[0m";

// The sysop's keys as xterm sends them.
inline const std::string kUp = "\x1b[A";
inline const std::string kHome = "\x1b[H";
inline const std::string kF8 = "\x1b[19~";
inline const std::string kF10 = "\x1b[21~";

// The last bytes the door sent, printable, for failure messages.
inline std::string Tail(const DoorProcess& door, size_t count = 800) {
  const std::string& out = door.line_output();
  std::string shown;
  for (char c : out.substr(out.size() - std::min(count, out.size()))) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      shown += hex;
    }
  }
  return shown;
}

// Answers one press-Enter prompt.
inline void Continue(DoorProcess& door) {
  ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
  door.Mark();
  door.Type("\r");
}

// Answers the banner's and the introduction's prompts and waits for the
// empty number field.
inline void RunToNumberPrompt(DoorProcess& door) {
  Continue(door);  // the banner
  ASSERT_TRUE(door.WaitFor("Type your number")) << door.line_output();
  Continue(door);  // QORVETTA.TXT
  ASSERT_TRUE(door.WaitFor(kFieldReady)) << door.line_output();
  door.Mark();
}

// Types `digits`, a number that passes every check of the standard node, and
// answers the success screen's prompt.
inline void Verify(DoorProcess& door, std::string_view digits = "5551234567") {
  door.Type(digits);
  ASSERT_TRUE(door.WaitFor("You are verified!")) << Tail(door);
  Continue(door);
}

// The settings a pseudo-terminal starts with: what the door found on its
// line, and must put back.
inline termios FreshPtySettings() {
  int master = -1;
  int slave = -1;
  termios t{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &t);
    close(slave);
    close(master);
  }
  return t;
}

inline void ExpectLineSettingsRestored(const DoorProcess& door) {
  const termios before = FreshPtySettings();
  const termios after = DeviceSettings(door.line_device());
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// After WaitExit: nothing of the door's session is left running (the door
// leads its own process group, and its children stay in it).
inline bool ProcessGroupGone(const DoorProcess& door) {
  return kill(-door.pid(), 0) != 0 && errno == ESRCH;
}

// A DOOR.SYS of 52 lines, each ended by CR LF, the minutes-left line a
// number. Returns its lines (empty when it is not whole).
inline std::vector<std::string> WholeDoorSysLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return {};
    const std::string line = bytes.substr(at, end - at);
    if (line.find_first_of("\r\n") != std::string::npos) return {};
    lines.push_back(line);
    at = end + 2;
  }
  if (lines.size() != 52) return {};
  const std::string& minutes = lines[18];
  if (minutes.empty() ||
      minutes.find_first_not_of("0123456789") != std::string::npos) {
    return {};
  }
  return lines;
}

// LINTEL.ERR holds one report, the fault `error_number` at `location`: its
// line, then the line of its cause, indented. With `cause`, that line is the
// indent and `cause`, where "{dir}" stands for the node's directory.
inline void ExpectErrorLogged(const NodeFixture& node, int error_number,
                              int location, std::string cause = "") {
  const std::vector<std::string> err = node.ReadLines("LINTEL.ERR");
  ASSERT_EQ(err.size(), 2u) << node.dir.Read("LINTEL.ERR");
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "Lintel: ERROR #  %d  in Line %d  ON ",
                error_number, location);
  EXPECT_EQ(err[0].rfind(prefix, 0), 0u) << err[0];
  if (cause.empty()) {
    EXPECT_TRUE(err[1].starts_with("    ") && err[1].size() > 4) << err[1];
    return;
  }
  for (size_t at; (at = cause.find("{dir}")) != std::string::npos;) {
    cause.replace(at, 5, node.dir.path());
  }
  EXPECT_EQ(err[1], "    " + cause);
}

// The standard node's DOOR.SYS was written back once, whole and with the
// caller's name, and no fault was logged.
inline void ExpectDoorSysWrittenBackOnce(const NodeFixture& node,
                                         WriteWatch& watch) {
  EXPECT_EQ(watch.Count(), 1);
  const std::vector<std::string> lines =
      WholeDoorSysLines(node.dir.Read("DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u) << node.dir.Read("DOOR.SYS");
  EXPECT_EQ(lines[9], "JOHN Q PUBLIC");
  EXPECT_FALSE(node.dir.Exists("LINTEL.ERR"));
}

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_E2E_END_CHECKS_H_
