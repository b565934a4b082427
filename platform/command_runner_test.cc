#include "platform/command_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

using End = CommandRunner::Result::End;
using namespace std::chrono_literals;

// Runs `argv` with time to spare: its exit status, -1 when it did not start.
int RunToEnd(const std::vector<std::string>& argv, int output_fd) {
  const CommandRunner::Result r =
      RealCommandRunner().Run(argv, output_fd, 60s, nullptr);
  return r.end == End::kExited ? r.status : -1;
}

class CommandRunnerTest : public ::testing::Test {
 protected:
  CommandRunnerTest() : dir_(/*enter=*/true) {
    out_fd_ = open((dir_ / "out.txt").c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  ~CommandRunnerTest() override { close(out_fd_); }

  // Writes an executable script `name` and returns its path.
  std::string Script(const std::string& name, const std::string& body) {
    dir_.Write(name, "#!/bin/sh\n" + body);
    chmod((dir_ / name).c_str(), 0755);
    return dir_ / name;
  }

  std::string Output() const { return dir_.Read("out.txt"); }

  TempDir dir_;
  int out_fd_ = -1;
};

TEST_F(CommandRunnerTest, WordsReachTheProgramLiterally) {
  const std::string script = Script(
      "Upgrade.bat", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
  const int status = RunToEnd(
      {"/bin/sh", script, "O'Brien;", "$(touch", "x)", "|", "c", "`id`", "*"},
      out_fd_);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Output(), "[O'Brien;]\n[$(touch]\n[x)]\n[|]\n[c]\n[`id`]\n[*]\n");
  EXPECT_FALSE(dir_.Exists("x"));
}

// A script's first line read as execve reads it: "#!", the interpreter's
// path, at most one argument (the rest of the line, trimmed); any other file
// goes to /bin/sh. The words follow the script's path either way.
TEST_F(CommandRunnerTest, AScriptRunsUnderTheInterpreterItsFirstLineNames) {
  using Argv = std::vector<std::string>;
  const std::string long_name = "/" + std::string(300, 'x');
  struct Case {
    const char* name;
    std::string first_bytes;
    Argv argv;  // before the script's path and the words
  } cases[] = {
      {"no interpreter line", "exit 0\n", {"/bin/sh"}},
      {"an empty file", "", {"/bin/sh"}},
      {"only one of the two characters", "#/bin/bash\n", {"/bin/sh"}},
      {"an interpreter", "#!/bin/bash\nexit 0\n", {"/bin/bash"}},
      {"blanks around it", "#! \t/bin/bash \t\n", {"/bin/bash"}},
      {"one argument", "#!/usr/bin/env bash\n", {"/usr/bin/env", "bash"}},
      {"the rest of the line is one argument",
       "#!/bin/bash -e -u  \n",
       {"/bin/bash", "-e -u"}},
      {"a CR is part of the line", "#!/bin/sh\r\n", {"/bin/sh\r"}},
      {"no line end", "#!/bin/sh", {"/bin/sh"}},
      {"a relative name is not looked up in PATH", "#!bash\n", {"./bash"}},
      {"a NUL ends the line", std::string("#!/bin/sh\0 -x\n", 14), {"/bin/sh"}},
      {"nothing after the two characters", "#!\n", {}},
      {"only blanks", "#!  \t \n", {}},
      {"a name too long to have been read whole", "#!" + long_name, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("Upgrade.bat", c.first_bytes);
    const std::string path = dir_ / "Upgrade.bat";
    Argv expected = c.argv;
    if (!expected.empty()) {
      expected.insert(expected.end(), {path, "JOHN", "Q"});
    }
    EXPECT_EQ(ScriptArgv(path, {"JOHN", "Q"}), expected);
  }
}

TEST_F(CommandRunnerTest, StandardInputIsDevNullAndBothOutputsGoToTheFd) {
  const std::string script =
      Script("t.sh",
             "readlink /proc/$$/fd/0\n"
             "if read line; then echo got; else echo eof; fi\n"
             "echo to-stderr >&2\n");
  EXPECT_EQ(RunToEnd({script}, out_fd_), 0);
  EXPECT_EQ(Output(), "/dev/null\neof\nto-stderr\n");
}

TEST_F(CommandRunnerTest, NoOutputFdMeansDevNull) {
  const std::string script =
      Script("t.sh",
             "where=$(readlink /proc/$$/fd/1 /proc/$$/fd/2)\n"
             "echo \"$where\" > \"$1\"\n");
  EXPECT_EQ(RunToEnd({script, dir_ / "where.txt"}, -1), 0);
  EXPECT_EQ(dir_.Read("where.txt"), "/dev/null\n/dev/null\n");
}

TEST_F(CommandRunnerTest, ReturnsTheExitStatusOrMinusOneWhenItCannotStart) {
  EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "exit 7"}, -1), 7);
  EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "kill -9 $$"}, -1), 128 + 9);
  EXPECT_EQ(RunToEnd({}, -1), -1);
  // Under qemu-user, posix_spawn() reports no exec failure: the child exits
  // 127.
  if (!QORVETTA_EMULATED) {
    EXPECT_EQ(RunToEnd({dir_ / "no-such-program"}, -1), -1);
  }
}

// ExecRefusal answers as the start does: a refusal exactly when posix_spawn
// cannot start the program.
TEST_F(CommandRunnerTest, ExecRefusalAnswersAsTheStartDoes) {
  dir_.Write("plain", "#!/bin/sh\nexit 0\n");
  chmod((dir_ / "plain").c_str(), 0644);
  const std::string runs = Script("runs", "exit 0\n");
  const struct {
    std::string program;
    std::optional<int> refusal;
  } cases[] = {
      {"/bin/sh", std::nullopt},
      {runs, std::nullopt},
      {dir_ / "no-such-program", ENOENT},
      {dir_ / "plain", EACCES},
      {dir_.path(), EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(ExecRefusal(c.program), c.refusal);
    // Under qemu-user, posix_spawn() reports no exec failure.
    if (!QORVETTA_EMULATED) {
      EXPECT_EQ(RunToEnd({c.program, "-c", "exit 0"}, -1) == -1,
                c.refusal.has_value());
    }
  }
}

// A program that never ends is stopped at the limit, or as soon as the wait
// is given up, together with what it started; one that cannot start says why.
TEST_F(CommandRunnerTest, TheWaitHasAnEnd) {
  const std::string script =
      Script("Upgrade.bat",
             "sleep 1000 &\necho $! > child.pid\nwhile :; do :; done\n");
  struct Case {
    const char* name;
    std::chrono::milliseconds limit;
    std::function<bool()> keep_waiting;
  } cases[] = {
      {"past the limit", 300ms, nullptr},
      {"the wait given up", 60s, [n = 0]() mutable { return ++n < 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRunner::Result r = RealCommandRunner().Run(
        {"/bin/sh", script}, -1, c.limit, c.keep_waiting);
    EXPECT_EQ(r.end, End::kStopped);
    const pid_t child = std::atoi(dir_.Read("child.pid").c_str());
    ASSERT_GT(child, 0);
    // The program's own child went with it (reaped by init or gone).
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
      std::string line;
      gone = !std::getline(stat, line) || line.find(") Z") != std::string::npos;
      if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone);
  }
  if (QORVETTA_EMULATED) return;  // posix_spawn() under qemu-user, as above
  const CommandRunner::Result big = RealCommandRunner().Run(
      {"/bin/sh", script, std::string(200 * 1024, 'x')}, -1, 60s, nullptr);
  EXPECT_EQ(big.end, End::kNotStarted);
  EXPECT_EQ(big.error, E2BIG);
}

TEST_F(CommandRunnerTest, ChildGetsDefaultSignalsAndNoneOfTheDoorsFds) {
  // The door ignores SIGPIPE and may block signals; a child must not inherit
  // that, nor the line's or console's descriptors.
  struct sigaction ignore {
  }, old_pipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  const int leaked = dup2(out_fd_, 57);  // not close-on-exec

  const std::string script =
      Script("t.sh",
             "grep -E '^Sig(Blk|Ign)' /proc/self/status\n"
             "[ -e /proc/$$/fd/57 ] && echo leaked\n"
             "exit 0\n");
  const int status = RunToEnd({script}, out_fd_);

  close(leaked);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);

  EXPECT_EQ(status, 0);
  const std::string out = Output();
  EXPECT_EQ(out.find("leaked"), std::string::npos) << out;
  EXPECT_NE(out.find("SigBlk:\t0000000000000000"), std::string::npos) << out;
  const size_t ign = out.find("SigIgn:\t");
  ASSERT_NE(ign, std::string::npos) << out;
  const unsigned long long ignored =
      std::stoull(out.substr(ign + 8, 16), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << out;
}

class ShellTest : public CommandRunnerTest {
 protected:
  ShellTest() {
    if (const char* shell = std::getenv("SHELL")) saved_shell_ = shell;
  }
  ~ShellTest() override {
    if (saved_shell_) {
      setenv("SHELL", saved_shell_->c_str(), 1);
    } else {
      unsetenv("SHELL");
    }
  }
  // Makes the script `body` the sysop's shell.
  void UseShell(const std::string& body) {
    setenv("SHELL", Script("myshell", body).c_str(), 1);
  }

  // Runs the shell `body` on one end of a socket pair, with `typed` waiting
  // to be read; what it wrote there, up to its end.
  std::string RunShell(const std::string& body, std::string_view typed) {
    UseShell(body);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      ADD_FAILURE() << "socketpair";
      return {};
    }
    EXPECT_EQ(write(sv[0], typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    RealCommandRunner().RunInteractiveShell(sv[1], "", -1);
    close(sv[1]);
    return ReadToEndAndClose(sv[0]);
  }

  // What the shell wrote on its end of the socket pair, up to its close.
  static std::string ReadToEndAndClose(int fd) {
    std::string seen;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
      seen.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return seen;
  }

  std::optional<std::string> saved_shell_;
};

TEST_F(ShellTest, RunsTheSysopsShellOnTheTerminal) {
  EXPECT_EQ(
      RunShell("echo \"args $*\"\nread line\necho \"typed $line\"\n", "dir\n"),
      "args -i\ntyped dir\n");
}

TEST_F(ShellTest, ShellGetsTheTerminalsTypeAndIsHungUpWhenTold) {
  UseShell("echo \"term $TERM\"\nread line\necho \"typed $line\"\n");
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  int stop[2];
  ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
  // The shell waits for a line that never comes, until the door is told to
  // stop.
  std::string first;
  std::thread stopper([&] {
    char buf[64];
    const ssize_t got = read(sv[0], buf, sizeof buf);
    if (got > 0) first.assign(buf, static_cast<size_t>(got));
    EXPECT_EQ(write(stop[1], "x", 1), 1);
  });
  RealCommandRunner().RunInteractiveShell(sv[1], "vt220", stop[0]);
  stopper.join();
  EXPECT_EQ(first, "term vt220\n");
  close(sv[1]);
  const std::string rest = ReadToEndAndClose(sv[0]);
  EXPECT_EQ(rest.find("typed"), std::string::npos) << rest;
  for (int fd : {stop[0], stop[1]}) close(fd);
}

// An interactive shell that is not yet in the terminal's foreground stops
// itself with SIGTTIN and waits to be continued: the door continues it
// rather than wait for ever.
TEST_F(ShellTest, AShellThatStopsItselfIsContinued) {
  EXPECT_EQ(RunShell("kill -TTIN $$\necho \"resumed\"\n", ""), "resumed\n");
}

TEST_F(ShellTest, AShellThatCannotStartIsAFault) {
  if (QORVETTA_EMULATED) {
    GTEST_SKIP() << "under qemu-user, posix_spawn() reports no exec failure";
  }
  setenv("SHELL", (dir_ / "no-such-shell").c_str(), 1);
  try {
    RealCommandRunner().RunInteractiveShell(-1, "", -1);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
  }
}

}  // namespace
}  // namespace qorvetta
