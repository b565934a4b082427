// A sysop's first commands: --help, -h and --version print on standard
// output, exit 0 and leave the directory as it was (no LINTEL.ERR); an
// unknown option, or --check without its file, says so on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

bool IsEmpty(const std::string& dir) { return std::filesystem::is_empty(dir); }

TEST(CommandLineTest, HelpAndVersionPrintOnStandardOutputAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"--help"}, "Usage: qorvetta CONFIG [LOCAL] [/FD] [/n | *n | /%IRQ%]"},
      {{"-h"}, "Usage: qorvetta CONFIG [LOCAL] [/FD] [/n | *n | /%IRQ%]"},
      {{"--version"}, "qorvetta " QORVETTA_VERSION},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args[0]);
    TempDir node;
    const ToolRun run = RunTool(node.path(), k.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), k.first_line);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(IsEmpty(node.path())) << "no LINTEL.ERR, no log";
    if (k.args[0] != "--version") {
      for (const char* part : {"--check", "--attach", "LINTEL_CONSOLE",
                               "LINTEL_SOCKET", "LINTEL_COMn", "/FD"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
      }
    }
  }
}

TEST(CommandLineTest, UnknownOptionIsNamedOnStandardError) {
  TempDir node;
  const ToolRun run = RunTool(node.path(), {"--hlep"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("qorvetta: unknown option --hlep\n", 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find("Usage: qorvetta"), std::string::npos);
  EXPECT_TRUE(IsEmpty(node.path()));
}

// Scripts tell "not ready" (1) from a wrong command line (2).
TEST(CommandLineTest, CheckWithoutAConfigurationFileIsAWrongCommandLine) {
  TempDir node;
  const ToolRun run = RunTool(node.path(), {"--check"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "usage: qorvetta --check CONFIG [LOCAL] [/FD] [/n | *n]\n");
  EXPECT_TRUE(IsEmpty(node.path()));
}

}  // namespace
}  // namespace qorvetta
