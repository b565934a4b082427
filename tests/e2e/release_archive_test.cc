// The release archive as a sysop not on Debian gets it: unpacked in an empty
// directory, it holds the door, its documents and a FILE_ID.DIZ that a BBS
// file area can show, and its door runs the example node from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

namespace fs = std::filesystem;

class ReleaseArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QORVETTA_SANITIZED) {
      GTEST_SKIP() << "a sanitizer build makes no release archive";
    }
    std::string out;
    ASSERT_EQ(RunCommand("tar -xzf",
                         {QORVETTA_RELEASE_ARCHIVE, "-C", dir_.path()}, &out),
              0);
  }

  std::string Read(const std::string& name) { return dir_.Read(name); }

  // The newest glibc symbol version the unpacked door asks for.
  std::string GlibcNeeded() {
    std::string versions;
    EXPECT_EQ(RunCommand("readelf --wide -V", {dir_ / "qorvetta"}, &versions),
              0);
    std::string newest = "0";
    const std::regex name(R"(Name: GLIBC_(\d+)\.(\d+))");
    for (std::sregex_iterator it(versions.begin(), versions.end(), name), end;
         it != end; ++it) {
      const int major = std::stoi((*it)[1]);
      const int minor = std::stoi((*it)[2]);
      const auto dot = newest.find('.');
      if (dot == std::string::npos ||
          std::make_pair(major, minor) >
              std::make_pair(std::stoi(newest.substr(0, dot)),
                             std::stoi(newest.substr(dot + 1)))) {
        newest = std::to_string(major) + "." + std::to_string(minor);
      }
    }
    return newest;
  }

  TempDir dir_;
};

TEST_F(ReleaseArchiveTest, HoldsTheDoorAndItsDocumentsAtItsTop) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    entries.push_back(fs::relative(entry.path(), dir_.path()).string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "FILE_ID.DIZ", "LICENSE", "README.md", "examples",
                         "examples/node", "examples/node/DOOR.SYS",
                         "examples/node/IM.LOG", "examples/node/KALIX001.LOG",
                         "examples/node/QORNG.TXT", "examples/node/QOROK.TXT",
                         "examples/node/QORVETTA.TXT",
                         "examples/node/Upgrade.bat", "examples/node/door.cfg",
                         "linux-bbs.md", "qorvetta", "qorvetta.1"}));
  EXPECT_EQ(access((dir_ / "qorvetta").c_str(), X_OK), 0);
  EXPECT_NE(Read("LICENSE").find("MIT License"), std::string::npos);

  // Stripped, and loading nothing but the C library.
  std::string sections, dynamic;
  ASSERT_EQ(RunCommand("readelf --wide -S", {dir_ / "qorvetta"}, &sections), 0);
  EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
  EXPECT_EQ(sections.find(".symtab"), std::string::npos);
  ASSERT_EQ(RunCommand("readelf --wide -d", {dir_ / "qorvetta"}, &dynamic), 0);
  const std::regex needed(R"(Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator it(dynamic.begin(), dynamic.end(), needed), end;
       it != end; ++it) {
    EXPECT_TRUE(std::regex_match((*it)[1].str(),
                                 std::regex(R"(libc\.so\.\d+|ld-linux.*)")))
        << (*it)[1];
  }
}

// What BBS file areas take: at most 10 lines of at most 45 columns, plain
// ASCII in CR LF lines, naming the door, its version and what it needs.
TEST_F(ReleaseArchiveTest, FileIdDizFitsAFileArea) {
  const std::string diz = Read("FILE_ID.DIZ");
  ASSERT_FALSE(diz.empty());
  ASSERT_EQ(diz.substr(diz.size() - 2), "\r\n");
  std::vector<std::string> lines;
  std::istringstream in(diz);
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.back(), '\r') << line;
    line.pop_back();
    lines.push_back(line);
  }
  EXPECT_LE(lines.size(), 10u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 45u) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
  }
  EXPECT_EQ(lines[0].rfind("qorvetta " QORVETTA_VERSION " ", 0), 0u)
      << lines[0];
  EXPECT_NE(diz.find("glibc " + GlibcNeeded() + " or newer"), std::string::npos)
      << diz;
}

// README says which C library the archive's door needs.
TEST_F(ReleaseArchiveTest, ReadmeNamesTheGlibcTheDoorNeeds) {
  EXPECT_NE(Read("README.md").find("glibc " + GlibcNeeded() + " or newer"),
            std::string::npos);
}

// The example node as shipped, run from the unpacked archive as a BBS runs
// the door: its DOOR.SYS names COM1, here a pseudo-terminal; the example's
// caller-ID log has the number, so typing it verifies the caller.
TEST_F(ReleaseArchiveTest, RunsTheExampleNode) {
  DoorProcess::Options options;
  options.binary = dir_ / "qorvetta";
  options.node_dir = dir_ / "examples/node";
  options.args = {"door.cfg"};
  DoorProcess door(options);
  Continue(door);  // the banner
  ASSERT_TRUE(door.WaitFor("ten-digit telephone number")) << Tail(door);
  Continue(door);  // the example's QORVETTA.TXT
  ASSERT_TRUE(door.WaitFor(kFieldReady)) << Tail(door);
  door.Type("5551234567");
  ASSERT_TRUE(door.WaitFor("your number is verified")) << Tail(door);
  Continue(door);
  EXPECT_EQ(door.WaitExit(), 0);

  EXPECT_EQ(Read("examples/node/QORUSED.DAT"), "5551234567     ");
  EXPECT_NE(Read("examples/node/UPGRADE.LOG").find("verified: JOHN Q PUBLIC"),
            std::string::npos);
  EXPECT_NE(Read("examples/node/QORLOG.1").find("JOHN Q PUBLIC"),
            std::string::npos);
  EXPECT_FALSE(dir_.Exists("examples/node/LINTEL.ERR"));
}

}  // namespace
}  // namespace qorvetta
