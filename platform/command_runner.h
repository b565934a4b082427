// Running programs: the sysop's Upgrade.bat with the caller's name as words,
// and the sysop's interactive shell. No text ever reaches a shell command
// line: programs get an argv.
#ifndef QORVETTA_PLATFORM_COMMAND_RUNNER_H_
#define QORVETTA_PLATFORM_COMMAND_RUNNER_H_

#include <string>
#include <vector>

namespace qorvetta {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // Runs argv[0] (searched in PATH when it has no "/") with `argv` through
  // posix_spawn, standard input /dev/null, standard output and error to
  // `output_fd` (or /dev/null when negative), no other descriptor of the door,
  // default signal handling, and waits for it. Returns its exit status, 128 +
  // the signal that ended it, or -1 when it could not start.
  virtual int Run(const std::vector<std::string>& argv, int output_fd) = 0;

  // Runs $SHELL (or /bin/sh) interactively with the terminal `terminal_fd`
  // as its standard input, output and error, in a process group of its own
  // (with job control where the terminal allows it), with TERM=`term` when
  // `term` is not empty, and waits for it. Once `hang_up_fd` is readable
  // (-1: never) the shell is hung up and the wait ends within about a
  // second. Throws Fault when it cannot be started.
  virtual void RunInteractiveShell(int terminal_fd, const std::string& term,
                                   int hang_up_fd) = 0;
};

CommandRunner& RealCommandRunner();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_COMMAND_RUNNER_H_
