// What the door binary needs before its first instruction: the C library
// alone (the C++ runtime and ncurses are linked in), and no C++ stream
// objects built at start-up. A shared library more, or the stream objects
// with their locales, cost every door about a millisecond of start-up and
// hundreds of KiB of resident pages (bench/README.md), and a library more is
// a package more that a sysop must have.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"

namespace qorvetta {
namespace {

// Standard output of the shell command `command`, given the door binary's
// path as its one argument.
std::string OutputOf(const std::string& command) {
  std::string quoted = "'";
  for (char c : DoorBinary()) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  std::string out;
  FILE* pipe = popen((command + " " + quoted).c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

class LinkageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QORVETTA_SANITIZED) {
      GTEST_SKIP() << "a sanitizer build links the sanitizers' runtimes";
    }
  }
};

TEST_F(LinkageTest, TheDoorLoadsOnlyTheCLibrary) {
  const std::string dynamic = OutputOf("readelf -d --wide");
  std::vector<std::string> needed;
  for (size_t at = dynamic.find("Shared library: ["); at != std::string::npos;
       at = dynamic.find("Shared library: [", at + 1)) {
    const size_t start = at + 17;
    needed.push_back(dynamic.substr(start, dynamic.find(']', start) - start));
  }
  ASSERT_FALSE(needed.empty()) << dynamic;
  for (const std::string& library : needed) {
    EXPECT_TRUE(library.rfind("libc.so.", 0) == 0 ||
                library.rfind("ld-linux", 0) == 0)
        << library << " is loaded at start-up";
  }
}

TEST_F(LinkageTest, NoStreamObjectsAreBuiltAtStartUp) {
  const std::string symbols = OutputOf("nm");
  ASSERT_NE(symbols.find(" main\n"), std::string::npos);
  EXPECT_EQ(symbols.find("_ZNSt8ios_base4InitC1Ev"), std::string::npos)
      << "something includes <iostream>";
}

}  // namespace
}  // namespace qorvetta
