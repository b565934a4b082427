#include "platform/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/descriptor_io.h"
#include "platform/fault.h"
#include "platform/regular_file.h"

extern char** environ;

namespace qorvetta {

namespace {

// The file actions and attributes of one spawn, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    // The door ignores or catches signals that a child must get as usual
    // (SIGPIPE and SIGHUP are the carrier's), and may have some blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM,
                    SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH}) {
      sigaddset(&defaults, sig);
    }
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setsigmask(&attr_, &empty);
    flags_ = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    posix_spawnattr_setflags(&attr_, static_cast<short>(flags_));
  }

  // The child leads a process group of its own.
  void NewProcessGroup() {
    posix_spawnattr_setpgroup(&attr_, 0);
    AddFlags(POSIX_SPAWN_SETPGROUP);
  }
  // The child leads a session of its own; the terminal it then opens by
  // name (RedirectToTerminal) becomes its controlling terminal.
  void NewSession() { AddFlags(POSIX_SPAWN_SETSID); }

  // Standard input, output and error all on the terminal at `path`.
  void RedirectToTerminal(const char* path) {
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, path, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child's standard input, output and error become `in`, `out` and
  // `out`; a negative `out` is /dev/null. No other descriptor of the door
  // (the line, the console) reaches the child.
  void Redirect(int in, int out) {
    if (out >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, out, STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions_, out, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null",
                                       O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    }
    if (in >= 0) {
      posix_spawn_file_actions_adddup2(&actions_, in, STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null",
                                       O_RDONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }

  // Starts `argv` with the door's environment, TERM replaced by `term`
  // when it is not empty; returns 0 and the child's pid, or the errno.
  int Spawn(const std::vector<std::string>& argv, pid_t* pid,
            const std::string& term = "") {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (term.empty()) {
      return posix_spawnp(pid, args[0], &actions_, &attr_, args.data(),
                          environ);
    }
    const std::string term_entry = "TERM=" + term;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).starts_with("TERM=")) continue;
      env.push_back(*e);
    }
    env.push_back(const_cast<char*>(term_entry.c_str()));
    env.push_back(nullptr);
    return posix_spawnp(pid, args[0], &actions_, &attr_, args.data(),
                        env.data());
  }

 private:
  void AddFlags(int flags) {
    flags_ |= flags;
    posix_spawnattr_setflags(&attr_, static_cast<short>(flags_));
  }

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
  int flags_ = 0;
};

// Hands the terminal's foreground to `pgrp`; the door, then in the
// background, must not be stopped for doing so.
void SetForeground(int terminal_fd, pid_t pgrp) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(terminal_fd, pgrp);
  sigaction(SIGTTOU, &old, nullptr);
}

// How long a stopped program has between SIGTERM and SIGKILL.
constexpr std::chrono::seconds kStopGrace{2};

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for `pid` (the leader of its own process group) until `deadline`
// and while `keep_waiting` says so; then stops the group.
CommandRunner::Result WaitWithin(pid_t pid, SteadyClock::time_point deadline,
                                 const std::function<bool()>& keep_waiting) {
  using End = CommandRunner::Result::End;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  std::optional<SteadyClock::time_point> kill_at;
  CommandRunner::Result result;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (!kill_at) result = {End::kExited, StatusOf(status), 0};
      break;
    }
    if (r < 0 && errno != EINTR) {
      result = {End::kStopped, -1, 0};
      break;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (!kill_at && (now >= deadline || (keep_waiting && !keep_waiting()))) {
      kill(-pid, SIGTERM);
      kill(-pid, SIGCONT);
      kill_at = now + kStopGrace;
      result = {End::kStopped, -1, 0};
    } else if (kill_at && now >= *kill_at) {
      kill(-pid, SIGKILL);
    }
    // The pidfd wakes the wait at the program's end; without one (an old
    // kernel) the tenth of a second does.
    pollfd p{pidfd, POLLIN, 0};
    poll(&p, 1, 100);
  }
  // What the program left running in its group goes with it.
  if (kill_at) kill(-pid, SIGKILL);
  if (pidfd >= 0) close(pidfd);
  return result;
}

bool SameFile(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
         sa.st_rdev == sb.st_rdev;
}

class PosixCommandRunner : public CommandRunner {
 public:
  Result Run(const std::vector<std::string>& argv, int output_fd,
             std::chrono::milliseconds limit,
             const std::function<bool()>& keep_waiting) override {
    if (argv.empty() || argv[0].empty()) {
      return {Result::End::kNotStarted, -1, ENOENT};
    }
    const auto deadline = SteadyClock::now() + limit;
    SpawnSetup setup;
    setup.NewProcessGroup();
    setup.Redirect(-1, output_fd);
    pid_t pid = 0;
    if (const int err = setup.Spawn(argv, &pid); err != 0) {
      return {Result::End::kNotStarted, -1, err};
    }
    return WaitWithin(pid, deadline, keep_waiting);
  }

  void RunInteractiveShell(int terminal_fd, const std::string& term,
                           int hang_up_fd) override {
    const char* env_shell = std::getenv("SHELL");
    const std::string shell =
        env_shell != nullptr && *env_shell != '\0' ? env_shell : "/bin/sh";
    SpawnSetup setup;
    // The shell gets job control where the terminal allows it: in the
    // foreground of the door's own controlling terminal, or as the leader of
    // a session on a terminal that is nobody's controlling terminal yet.
    const bool door_terminal =
        terminal_fd >= 0 && tcgetsid(terminal_fd) == getsid(0);
    const char* name =
        terminal_fd >= 0 && !door_terminal && tcgetsid(terminal_fd) < 0
            ? ttyname(terminal_fd)
            : nullptr;
    if (door_terminal) {
      setup.NewProcessGroup();
      setup.Redirect(terminal_fd, terminal_fd);
    } else if (name != nullptr) {
      setup.NewSession();
      setup.RedirectToTerminal(name);
    } else {
      // Without job control, but in a group of its own all the same: the
      // sysop's Ctrl-C on it never reaches the door, and a hang-up reaches
      // the shell's whole group.
      setup.NewProcessGroup();
      setup.Redirect(terminal_fd, terminal_fd);
    }
    pid_t pid = 0;
    const int err = setup.Spawn({shell, "-i"}, &pid, term);
    if (err != 0) ThrowErrno(err, shell);
    if (door_terminal) SetForeground(terminal_fd, pid);
    WaitForShell(pid, door_terminal ? terminal_fd : -1, hang_up_fd);
    if (door_terminal) SetForeground(terminal_fd, getpgrp());
  }

 private:
  // Waits for the shell (which leads process group `pid`). An interactive
  // shell that finds itself outside the terminal's foreground stops itself
  // (SIGTTIN) and waits for a SIGCONT that nobody would send: a stop is
  // answered by handing it the foreground of `terminal_fd` (when the door
  // gave it that terminal) and continuing it. Once `hang_up_fd` is readable
  // the group gets SIGHUP, and SIGKILL if it is still there a second later.
  static void WaitForShell(pid_t pid, int terminal_fd, int hang_up_fd) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::optional<SteadyClock::time_point> kill_at;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
      if (r == pid && !WIFSTOPPED(status)) break;
      if (r < 0 && errno != EINTR) break;
      if (r == pid) {
        if (terminal_fd >= 0) SetForeground(terminal_fd, pid);
        kill(-pid, SIGCONT);
        continue;
      }
      if (kill_at && SteadyClock::now() >= *kill_at) {
        kill(-pid, SIGKILL);
        kill_at.reset();
      }
      // The pidfd wakes the wait at the shell's end; without one (an old
      // kernel), a short sleep does. A stop shows on neither, so the wait
      // looks again every second.
      pollfd fds[2] = {{pidfd, POLLIN, 0},
                       {kill_at ? -1 : hang_up_fd, POLLIN, 0}};
      const int timeout = pidfd >= 0 ? 1000 : 100;
      const int ready = poll(fds, 2, timeout);
      if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0 && !kill_at) {
        kill(-pid, SIGHUP);
        kill(-pid, SIGCONT);
        kill_at = SteadyClock::now() + std::chrono::seconds(1);
        hang_up_fd = -1;
      }
    }
    if (pidfd >= 0) close(pidfd);
  }
};

}  // namespace

std::vector<std::string> ScriptArgv(const std::string& path,
                                    const std::vector<std::string>& words) {
  // The part of the file execve looks at for an interpreter line.
  constexpr size_t kLineBuffer = 256;
  std::string head;
  try {
    const int fd = OpenRegularFileThroughLinks(path);
    head.resize(kLineBuffer);
    const ssize_t n = ReadNow(fd, head.data(), head.size());
    close(fd);
    head.resize(static_cast<size_t>(std::max<ssize_t>(n, 0)));
  } catch (const Fault&) {
    head.clear();  // /bin/sh reports what stands in its way
  }
  std::vector<std::string> argv;
  if (!head.starts_with("#!")) {
    argv = {"/bin/sh", path};
  } else {
    auto spacetab = [](char c) { return c == ' ' || c == '\t'; };
    // The line ends at its LF. Without one, the line is what the buffer
    // holds but its last byte, and on a file that fills it the
    // interpreter's name must end (blank, tab, NUL) within it, or it may
    // have been cut off.
    const size_t lf = head.find('\n');
    std::string line = head.substr(
        2, (lf != std::string::npos ? lf
                                    : std::min(head.size(), kLineBuffer - 1)) -
               2);
    const bool cut = lf == std::string::npos && head.size() >= kLineBuffer - 1;
    // A NUL ends the line as it ends a C string.
    line.resize(std::min(line.find('\0'), line.size()));
    const size_t name = line.find_first_not_of(" \t");
    if (name == std::string::npos) return {};
    const size_t name_end = line.find_first_of(" \t", name);
    if (name_end == std::string::npos && cut &&
        line.size() == kLineBuffer - 3) {
      return {};
    }
    while (!line.empty() && spacetab(line.back())) line.pop_back();
    const size_t interpreter_end = std::min(name_end, line.size());
    std::string interpreter = line.substr(name, interpreter_end - name);
    if (interpreter.find('/') == std::string::npos) {
      interpreter = "./" + interpreter;
    }
    argv.push_back(std::move(interpreter));
    const size_t arg = line.find_first_not_of(" \t", interpreter_end);
    if (arg != std::string::npos) argv.push_back(line.substr(arg));
    argv.push_back(path);
  }
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

std::optional<int> ExecRefusal(const std::string& program) {
  struct stat st {};
  if (stat(program.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  // The kernel's own rule for execute permission, a noexec mount included.
  if (faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) != 0) {
    return errno;
  }
  return std::nullopt;
}

CommandRunner& RealCommandRunner() {
  static PosixCommandRunner runner;
  return runner;
}

int OutputFdOffTheLine(int line_fd, bool line_is_standard_io) {
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0) return -1;
  if (line_fd >= 0 && SameFile(STDERR_FILENO, line_fd)) return -1;
  if (line_is_standard_io && SameFile(STDERR_FILENO, STDOUT_FILENO)) return -1;
  return STDERR_FILENO;
}

}  // namespace qorvetta
