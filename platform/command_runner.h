// Running programs: the sysop's Upgrade.bat with the caller's name as words,
// and the sysop's interactive shell. No text ever reaches a shell command
// line: programs get an argv.
#ifndef QORVETTA_PLATFORM_COMMAND_RUNNER_H_
#define QORVETTA_PLATFORM_COMMAND_RUNNER_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qorvetta {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // How a run ended.
  struct Result {
    enum class End {
      kExited,      // by itself: `status` says how
      kStopped,     // past the time limit, or when the wait was given up
      kNotStarted,  // `error` says why
    };
    End end = End::kExited;
    int status = 0;  // the exit status, or 128 + the signal that ended it
    int error = 0;   // the errno of a failed start
  };

  // Runs argv[0] (searched in PATH when it has no "/") with `argv` through
  // posix_spawn, standard input /dev/null, standard output and error to
  // `output_fd` (or /dev/null when negative), no other descriptor of the door,
  // default signal handling, in a process group of its own, and waits for it
  // at most `limit`. Meanwhile `keep_waiting` is asked about every tenth of
  // a second. A program still running past the limit, or once
  // `keep_waiting` says no, is stopped with its whole group (SIGTERM, and
  // SIGKILL two seconds later).
  virtual Result Run(const std::vector<std::string>& argv, int output_fd,
                     std::chrono::milliseconds limit,
                     const std::function<bool()>& keep_waiting) = 0;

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

// The argv that runs the script file `path` with `words` after it, as the
// kernel's execve would run it: a file that starts with "#!" runs under the
// interpreter its first line names (the interpreter's path, then at most one
// argument: the rest of the line, blanks and tabs trimmed, within the first
// 256 bytes), whether or not its execute bit is set; any other file, or one
// that cannot be read, runs as `/bin/sh path words...`. Empty when the "#!"
// line names no interpreter (execve's ENOEXEC). An interpreter named without
// a "/" is taken from the current directory, as execve takes it, not from
// PATH.
std::vector<std::string> ScriptArgv(const std::string& path,
                                    const std::vector<std::string>& words);

// Why execve would refuse to start `program` (a path, as ScriptArgv's first
// word is), found without starting it: its errno (ENOENT when nothing is
// there, EACCES when it is no regular file or this process's user may not
// execute it), or nothing when it would start.
std::optional<int> ExecRefusal(const std::string& program);

// The descriptor a program's output may go to: the door's standard error,
// unless that is the line `line_fd` (or, when `line_is_standard_io`, the
// door's standard output); -1 (/dev/null) then, or when it is closed.
int OutputFdOffTheLine(int line_fd, bool line_is_standard_io);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_COMMAND_RUNNER_H_
