// A sysop's first commands: --help, -h and --version print on standard
// output, exit 0 and leave the directory as it was (no LINTEL.ERR); an
// unknown option says so on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the door with `args` in `dir`, its standard input at end of file, and
// collects both outputs.
Finished RunDoor(const std::string& dir, const std::vector<std::string>& args) {
  TempDir outputs;
  const std::string out_path = outputs / "out";
  const std::string err_path = outputs / "err";
  std::vector<std::string> argv_strings = {DoorBinary()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"),
                  const_cast<char*>("TERM=xterm"), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no terminal: the door must not need one to answer
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  Finished run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = outputs.Read("out");
  run.err = outputs.Read("err");
  return run;
}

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
    const Finished run = RunDoor(node.path(), k.args);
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
  const Finished run = RunDoor(node.path(), {"--hlep"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("qorvetta: unknown option --hlep\n", 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find("Usage: qorvetta"), std::string::npos);
  EXPECT_TRUE(IsEmpty(node.path()));
}

}  // namespace
}  // namespace qorvetta
