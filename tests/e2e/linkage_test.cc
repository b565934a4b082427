// What the door binaries need before their first instruction. The door a
// BBS runs from build/ (and from the release archive) needs the C library
// alone (the C++ runtime and ncurses are linked in), and no C++ stream
// objects built at start-up: a shared library more, or the stream objects
// with their locales, cost every door about a millisecond of start-up and
// hundreds of KiB of resident pages (bench/README.md), and a library more is
// a package more that a sysop must have. The Debian package's door loads the
// distribution's ncurses besides. Both are built with the distribution's
// hardening.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"

namespace qorvetta {
namespace {

// What `readelf OPTIONS` prints of a binary.
std::string Readelf(const std::string& options, const std::string& binary) {
  std::string out;
  EXPECT_EQ(RunCommand("readelf --wide " + options, {binary}, &out), 0);
  return out;
}

// The shared libraries a binary names (DT_NEEDED), but the C library's own
// (libc, the dynamic loader).
std::vector<std::string> LibrariesBesidesLibc(const std::string& binary) {
  const std::string dynamic = Readelf("-d", binary);
  std::vector<std::string> needed;
  for (size_t at = dynamic.find("Shared library: ["); at != std::string::npos;
       at = dynamic.find("Shared library: [", at + 1)) {
    const size_t start = at + 17;
    const std::string library =
        dynamic.substr(start, dynamic.find(']', start) - start);
    if (library.rfind("libc.so.", 0) != 0 &&
        library.rfind("ld-linux", 0) != 0) {
      needed.push_back(library);
    }
  }
  EXPECT_NE(dynamic.find("Shared library: [libc.so."), std::string::npos)
      << dynamic;
  std::sort(needed.begin(), needed.end());
  return needed;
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
  EXPECT_EQ(LibrariesBesidesLibc(DoorBinary()), std::vector<std::string>{});
}

TEST_F(LinkageTest, ThePackagedDoorLoadsTheDistributionsNcurses) {
  EXPECT_EQ(LibrariesBesidesLibc(QORVETTA_DEBIAN_BINARY),
            (std::vector<std::string>{"libncursesw.so.6", "libtinfo.so.6"}));
  // No copy of ncurses inside it: its screen functions come from the library.
  EXPECT_NE(Readelf("--dyn-syms", QORVETTA_DEBIAN_BINARY)
                .find(" UND doupdate@NCURSESW"),
            std::string::npos);
}

TEST_F(LinkageTest, NoStreamObjectsAreBuiltAtStartUp) {
  const std::string symbols = Readelf("-s", DoorBinary());
  ASSERT_NE(symbols.find(" main\n"), std::string::npos);
  EXPECT_EQ(symbols.find("_ZNSt8ios_base4InitC1Ev"), std::string::npos)
      << "something includes <iostream>";
}

// Position-independent, its relocations read-only after start-up and bound
// at once (RELRO, BIND_NOW), the stack protector and the checked string and
// memory functions of _FORTIFY_SOURCE.
TEST_F(LinkageTest, BothDoorsAreHardened) {
  if (!QORVETTA_HARDENED) GTEST_SKIP() << "built with QORVETTA_HARDENING=OFF";
  for (const std::string& binary :
       {DoorBinary(), std::string(QORVETTA_DEBIAN_BINARY)}) {
    SCOPED_TRACE(binary);
    EXPECT_NE(Readelf("-h", binary).find("DYN (Position-Independent"),
              std::string::npos);
    EXPECT_NE(Readelf("-l", binary).find("GNU_RELRO"), std::string::npos);
    EXPECT_NE(Readelf("-d", binary).find("BIND_NOW"), std::string::npos);
    const std::string imports = Readelf("--dyn-syms", binary);
    EXPECT_NE(imports.find(" UND __stack_chk_fail@"), std::string::npos);
    EXPECT_TRUE(std::regex_search(imports, std::regex(R"( UND __\w+_chk@)")))
        << "no fortified function is called";
  }
}

// The functions a door runs from its start to its first wait lie together at
// the head of its text (door/door_path.ld), so that a waiting door keeps a
// few 64 KiB stretches of its text resident, not nearly all of it.
TEST_F(LinkageTest, TheDoorsPathToItsFirstWaitLiesTogether) {
  if (!QORVETTA_DOOR_PATH_LAID) {
    GTEST_SKIP() << "an unoptimised build, or QORVETTA_DOOR_PATH=OFF";
  }
  for (const std::string& binary :
       {DoorBinary(), std::string(QORVETTA_DEBIAN_BINARY)}) {
    SCOPED_TRACE(binary);
    std::smatch path, text, main;
    const std::string sections = Readelf("-S", binary);
    ASSERT_TRUE(std::regex_search(
        sections, path,
        std::regex(R"(\.text\.door_path +PROGBITS +([0-9a-f]+) [0-9a-f]+ )"
                   R"(([0-9a-f]+))")))
        << sections;
    ASSERT_TRUE(std::regex_search(
        sections, text, std::regex(R"(\.text +PROGBITS +([0-9a-f]+) )")));
    const std::string symbols = Readelf("-s", binary);
    ASSERT_TRUE(
        std::regex_search(symbols, main,
                          std::regex(R"(([0-9a-f]{8,}) +\d+ FUNC +GLOBAL +)"
                                     R"(DEFAULT +\d+ main\n)")));
    const unsigned long start = std::stoul(path[1], nullptr, 16);
    const unsigned long size = std::stoul(path[2], nullptr, 16);
    const unsigned long at = std::stoul(main[1], nullptr, 16);
    EXPECT_LT(start, std::stoul(text[1], nullptr, 16));
    EXPECT_TRUE(at >= start && at < start + size) << "main is not on it";
    // Far less than the path: its names are out of date.
    EXPECT_GE(size, 64u * 1024) << "run bench/door_path.sh";
  }
}

}  // namespace
}  // namespace qorvetta
