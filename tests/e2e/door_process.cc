/*
 * Starts the door, or a tool run of the same binary, as a child process and gives the test the far
 * end of everything the child talks to. The DoorProcess constructor opens the line (terminal,
 * pipes or socket), the console and the error pipe, then forks; the child puts its ends in place,
 * drops privileges and executes. From then on the wait methods run on the test's own thread: they
 * call Pump, which moves the door's output into line_out_ and console_out_, and search those
 * buffers. An exit_status_ of -2 means the child has not been reaped, so its pid is still ours to
 * signal. ToolProcess is simpler, with output going to files that are read once the tool has
 * ended.
 */
#include "tests/e2e/door_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/fakes/temp_dir.h"

namespace qorvetta {

std::string DoorBinary() { return QORVETTA_BINARY; }

std::string DoorBinaryForAnyUser() {
  // Made once per test program, removed when it ends.
  static const TempDir dir;
  // The initialiser uses `dir`, so `dir` has to be declared first; being static, it copies the
  // binary on the first call only.
  static const std::string copy = [] {
    namespace fs = std::filesystem;
    const std::string path = dir / "qorvetta";
    fs::copy_file(DoorBinary(), path);
    // Another user must be able to pass through the directory as well as run the file, so both get
    // 0755.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(path, fs::perms(0755));
    return path;
  }();
  return copy;
}

// `command` reaches the shell as it stands and may hold shell syntax; each argument is quoted and
// arrives as one word. Only standard output is collected. The result is the shell's exit status,
// or -1 when the pipe could not be opened or the shell did not exit normally.
int RunCommand(const std::string& command, const std::vector<std::string>& args,
               std::string* output) {
  std::string line = command;
  for (const std::string& arg : args) {
    line += " '";
    for (char c : arg) {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      if (c == '\'') {
        line += "'\\''";
      } else {
        line += c;
      }
    }
    line += "'";
  }
  output->clear();
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output->append(buffer, n);
  }
  const int status = pclose(pipe);
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_NONBLOCK keeps the
// open from waiting for a carrier. A device that cannot be opened gives all-zero settings.
termios DeviceSettings(const std::string& device) {
  termios t{};
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    tcgetattr(fd, &t);
    close(fd);
  }
  return t;
}

namespace {

// In the door's child: a mount namespace of its own, whose /dev is a copy of
// the system's (each entry bound from `seen_at`, where the system's is bound
// first) with the socket `log` as /dev/log. False when it cannot be set up.
bool UseDevLog(const std::string& seen_at, const std::string& log) {
  // Unsharing and mounting need privileges, so the constructor calls this before it changes user.
  if (unshare(CLONE_NEWNS) != 0) return false;
  // The order matters: mounts are made private first, so that nothing below spreads to the
  // system's namespace, and the real /dev is bound elsewhere before the tmpfs covers it.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("/dev", seen_at.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
      mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=755") != 0) {
    return false;
  }
  DIR* dir = opendir(seen_at.c_str());
  if (dir == nullptr) return false;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == "log") continue;
    const std::string from = seen_at + "/" + name;
    const std::string to = "/dev/" + name;
    struct stat st {};
    // lstat, so that a symbolic link is seen as one and made again with the same target instead of
    // being followed.
    if (lstat(from.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
      if (n > 0) {
        target[n] = '\0';
        (void)!symlink(target, to.c_str());
      }
      continue;
    }
    // A bind mount needs a target of the same sort: a directory for a directory, and an empty file
    // for anything else, devices included.
    if (S_ISDIR(st.st_mode)) {
      mkdir(to.c_str(), 0755);
    } else {
      close(open(to.c_str(), O_WRONLY | O_CREAT, 0600));
    }
    mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr);
  }
  closedir(dir);
  close(open("/dev/log", O_WRONLY | O_CREAT, 0666));
  return mount(log.c_str(), "/dev/log", nullptr, MS_BIND, nullptr) == 0;
}

void OpenPty(int& master, std::string& slave_name, int* keep_slave,
             unsigned short rows = 25) {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  // The size is set before the door starts, so the door finds it at its first look.
  struct winsize ws {};
  ws.ws_row = rows;
  ws.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &ws);
  // If the door inherited the master, closing it in the test would no longer hang up the line.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  slave_name = name;
  if (keep_slave) {
    *keep_slave = slave;
  } else {
    close(slave);
  }
}

// The context switches of every thread of process `pid` so far, or -1 while
// one of them is not asleep (or the process is gone).
long SwitchesWhileAsleep(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  long switches = 0;
  bool asleep = true;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::ifstream stat(task + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The state follows the command name, which is in brackets.
    const size_t close = text.rfind(')');
    // The last bracket counts because the name may hold brackets itself: in "42 (a) b) S 1" it is
    // at index 8 and the state at 10. A thread that ended meanwhile leaves no text and counts as
    // not asleep.
    if (close == std::string::npos || close + 2 >= text.size() ||
        text[close + 2] != 'S') {
      asleep = false;
      break;
    }
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      // Both kinds are added up, 12 voluntary and 3 nonvoluntary making 15, so that any run of a
      // thread between two looks changes the sum.
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  closedir(dir);
  return asleep ? switches : -1;
}

}  // namespace

// Pipes take precedence over a socket, and a socket over a terminal. Only the terminal fills
// line_slave_name_; the steps below that need a device name rely on its being empty otherwise.
DoorProcess::DoorProcess(Options options) {
  int stdio_slave = -1;
  int door_in = -1;   // pipes: the door's standard input (read end)
  int door_out = -1;  // pipes: the door's standard output (write end)
  int door_socket = -1;
  if (options.stdio_on_pipes) {
    // A pipe runs one way, so the line needs two: the test writes keys to line_keys_ and reads the
    // screen from line_master_. With a terminal or socket, line_master_ serves both ways and
    // line_keys_ is not set here.
    int keys[2], screen[2];
    if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(screen, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe");
    }
    door_in = keys[0];
    line_keys_ = keys[1];
    line_master_ = screen[0];
    door_out = screen[1];
    options.line_on_pty = false;
  } else if (options.socket_fd >= 0) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      throw std::runtime_error("socketpair");
    }
    line_master_ = pair[0];
    door_socket = pair[1];
    options.line_on_pty = false;
  } else {
    OpenPty(line_master_, line_slave_name_,
            options.stdio_on_pty ? &stdio_slave : nullptr);
  }
  std::string console_name;
  int console_slave = -1;
  if (options.console_on_pty) {
    OpenPty(console_master_, console_name, &console_slave,
            options.console_rows);
    console_slave_name_ = console_name;
  }

  std::vector<std::string> env_strings = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                          "HOME=/tmp", "TERM=xterm",
                                          "LANG=C.UTF-8"};
  if (!options.command.empty()) {
    const std::string door = DoorBinary();
    // A command, such as a script, can then call the door by its bare name: for a binary at
    // /b/qorvetta, PATH starts with /b.
    env_strings[0] = "PATH=" + door.substr(0, door.rfind('/')) +
                     ":/usr/local/bin:/usr/bin:/bin";
  }
  if (options.line_on_pty && !options.stdio_on_pty) {
    env_strings.push_back("LINTEL_COM1=" + line_slave_name_);
  }
  // The default is left out when the test sets this variable itself; otherwise the environment
  // would hold the name twice.
  if (options.env.count("LINTEL_CONSOLE") == 0) {
    env_strings.push_back("LINTEL_CONSOLE=" +
                          (options.console_on_pty ? console_name : "none"));
  }
  for (const auto& [k, v] : options.env) env_strings.push_back(k + "=" + v);

  // Chosen before the fork, since DoorBinaryForAnyUser makes its copy in the test program, which
  // also owns the directory.
  std::vector<std::string> args = {!options.binary.empty() ? options.binary
                                   : options.run_as_uid >= 0
                                       ? DoorBinaryForAnyUser()
                                       : DoorBinary()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // The command replaces the door's arguments too. execve does not search PATH, so its first word
  // must be a path.
  if (!options.command.empty()) args = options.command;

  if (options.run_as_uid >= 0) {
    const auto uid = static_cast<uid_t>(options.run_as_uid);
    const auto gid = static_cast<gid_t>(
        options.run_as_gid >= 0 ? options.run_as_gid : options.run_as_uid);
    // The door opens these devices by name after it has changed user, so they are handed over
    // while the test still has the right to do so. Without a group given, the user's number is
    // used: user 1000 gets group 1000.
    for (const std::string* dev : {&line_slave_name_, &console_name}) {
      if (!dev->empty() && chown(dev->c_str(), uid, gid) != 0) {
        throw std::runtime_error("chown " + *dev);
      }
    }
  }

  int stderr_write = -1;
  if (options.stderr_to == Options::Stderr::kCaptured) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    stderr_read_ = fds[0];
    stderr_write = fds[1];
  }
  if (!options.dev_log.empty()) {
    char dir[] = "/tmp/qorvetta-dev-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp");
    dev_dir_ = dir;
  }

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A session of its own makes the child leader of its process group and leaves it without a
    // controlling terminal, which TIOCSCTTY below requires.
    setsid();
    // Each `_exit` code tells the test which step failed: 123 /dev or the output file, 124 the
    // size limit, 125 the user, 126 the directory, 127 the execution. `_exit` skips the static
    // destructors copied from the test program, which would otherwise run in the child as well.
    if (!dev_dir_.empty() && !UseDevLog(dev_dir_, options.dev_log)) _exit(123);
    if (options.stdio_on_pty) {
      dup2(stdio_slave, 0);
      dup2(stdio_slave, 1);
      if (options.controlling_terminal) ioctl(0, TIOCSCTTY, 0);
    } else if (options.stdio_on_pipes) {
      dup2(door_in, 0);
      dup2(door_out, 1);
    } else {
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      if (!options.stdout_path.empty()) {
        const int out = open(options.stdout_path.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0) _exit(123);
        dup2(out, 1);
      }
    }
    // The pipe was made close-on-exec; the copy that dup2 puts at 2 is not, so it alone survives
    // into the door.
    if (stderr_write >= 0) {
      dup2(stderr_write, 2);
    } else if (options.stderr_to == Options::Stderr::kLine &&
               stdio_slave >= 0) {
      dup2(stdio_slave, 2);
    } else {
      int err = open("/dev/null", O_WRONLY);
      dup2(err, 2);
    }
    if (door_socket >= 0) {
      // dup2 clears close-on-exec; a descriptor already in place keeps it.
      if (door_socket == options.socket_fd) {
        fcntl(door_socket, F_SETFD, 0);
      } else {
        dup2(door_socket, options.socket_fd);
      }
    }
    if (options.run_as_uid >= 0) {
      const auto uid = static_cast<uid_t>(options.run_as_uid);
      const auto gid = static_cast<gid_t>(
          options.run_as_gid >= 0 ? options.run_as_gid : options.run_as_uid);
      // The user comes last: once setuid has given up root, the groups could no longer be changed.
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
        _exit(125);
      }
    }
    if (options.file_size_limit >= 0) {
      // Soft and hard limits are equal, so an unprivileged door cannot raise its own limit again.
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    // Entered after the change of user, so access to the directory is judged by the door's rights
    // and not the test's.
    if (chdir(options.node_dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    // These are pointers into the strings of `args`, which must stay unchanged until execve.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must let go of the door's ends. While it held the write end of the error pipe,
  // error_output would not see the end of the output.
  if (stdio_slave >= 0) close(stdio_slave);
  if (console_slave >= 0) close(console_slave);
  if (stderr_write >= 0) close(stderr_write);
  for (int fd : {door_in, door_out, door_socket}) {
    if (fd >= 0) close(fd);
  }
}

DoorProcess::~DoorProcess() {
  // A child already reaped is left alone, since the system may have given its pid to another
  // process.
  if (exit_status_ == -2 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (line_master_ >= 0) close(line_master_);
  if (line_keys_ >= 0) close(line_keys_);
  if (console_master_ >= 0) close(console_master_);
  if (stderr_read_ >= 0) close(stderr_read_);
  // The mounts were made in the child's namespace, so on this side the directory is empty and
  // rmdir is enough.
  if (!dev_dir_.empty()) rmdir(dev_dir_.c_str());
}

// Reads until every holder of the write end has closed it, so it blocks while the door runs; call
// it after the exit. Pump does not drain this pipe, and what has been read is not returned a
// second time.
std::string DoorProcess::error_output() {
  std::string out;
  char buf[4096];
  ssize_t n;
  while (stderr_read_ >= 0 && (n = read(stderr_read_, buf, sizeof buf)) > 0) {
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void DoorProcess::Type(std::string_view bytes) {
  // One write with its result ignored, which suits a few keys; TypeAll is for input larger than
  // the line takes at once. After HangUp both descriptors are -1 and nothing is sent.
  const int fd = line_keys_ >= 0 ? line_keys_ : line_master_;
  if (fd >= 0) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    (void)n;
  }
}

void DoorProcess::SysopType(std::string_view bytes) {
  if (console_master_ >= 0) {
    ssize_t n = write(console_master_, bytes.data(), bytes.size());
    (void)n;
  }
}

bool DoorProcess::TypeAll(std::string_view bytes,
                          std::chrono::milliseconds timeout) {
  const int fd = line_keys_ >= 0 ? line_keys_ : line_master_;
  if (fd < 0) return false;
  // Non-blocking while it runs: a blocking terminal write waits until the
  // whole piece is taken, and the door may be waiting for its output to be
  // read.
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // The timeout limits standstill, not the whole transfer: each piece the line accepts starts it
  // afresh.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ok = true;
  while (ok && !bytes.empty()) {
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, 1);
    if (out.revents & (POLLERR | POLLNVAL)) ok = false;
    if (out.revents & POLLOUT) {
      const ssize_t n =
          write(fd, bytes.data(), std::min<size_t>(bytes.size(), 4096));
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        // A write refused with EAGAIN or EINTR does not come here, so it is retried against the
        // old deadline.
        deadline = std::chrono::steady_clock::now() + timeout;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        ok = false;
      }
    }
    Pump(0ms);
    if (std::chrono::steady_clock::now() >= deadline) ok = false;
  }
  // Type and Pump use the same descriptor and expect the mode it had before.
  fcntl(fd, F_SETFL, flags);
  return ok;
}

void DoorProcess::Pump(std::chrono::milliseconds timeout) {
  // poll ignores a negative descriptor, so a missing console or a line after HangUp needs no
  // special case. The timeout is an upper bound, and the first output ends the wait.
  pollfd fds[2] = {{line_master_, POLLIN, 0}, {console_master_, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return;
  char buf[65536];
  if (line_master_ >= 0 && (fds[0].revents & POLLIN)) {
    ssize_t n = read(line_master_, buf, sizeof buf);
    if (n > 0) line_out_.append(buf, static_cast<size_t>(n));
  }
  if (console_master_ >= 0 && (fds[1].revents & POLLIN)) {
    ssize_t n = read(console_master_, buf, sizeof buf);
    if (n > 0) console_out_.append(buf, static_cast<size_t>(n));
  }
  // poll reports a hang-up at once, whatever the timeout, so without this pause the wait loops
  // would spin. Data still waiting is read first.
  if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) {
    // No slave open (the door has not opened its line yet, or closed it).
    usleep(2000);
  }
}

bool DoorProcess::WaitFor(std::string_view text,
                          std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The search starts at mark_ and comes before the deadline check, so text already received is
  // found even with a zero timeout. It compares raw bytes: a colour change within the text
  // prevents a match, and WaitForText is the one to use there.
  while (line_out_.find(text, mark_) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(10ms);
  }
  return true;
}

// From ESC "[1;32mHi" only "Hi" remains: digits and semicolons lie below 0x40, "m" ends the
// sequence, and the loop's own step passes over it. A sequence cut off at the end swallows the
// rest.
std::string WithoutEscapes(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
    } else if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // A control sequence: parameters up to the final byte.
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
    } else {
      ++i;  // Esc and one character
    }
  }
  return text;
}

bool DoorProcess::WaitForText(std::string_view text,
                              std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Stripped again from the mark each time, because a sequence may arrive in two reads and can be
  // recognised only once it is whole.
  while (WithoutEscapes(std::string_view(line_out_).substr(mark_)).find(text) ==
         std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(10ms);
  }
  return true;
}

bool DoorProcess::WaitForConsole(std::string_view text,
                                 std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Searches the console's output from its beginning, without regard to mark_, so text shown
  // earlier in the run matches at once.
  while (console_out_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(10ms);
  }
  return true;
}

bool DoorProcess::Reaped() {
  int status = 0;
  // Succeeds once only, as a reaped child cannot be waited for again; callers therefore look at
  // exit_status_ first.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  // Death by a signal is reported the way shells do it: SIGKILL, 9, gives 137.
  exit_status_ =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int DoorProcess::KillOverdue() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // No exit status is negative, so -1 marks an overdue door, and being other than -2 it also keeps
  // the child from being waited for or killed twice.
  exit_status_ = -1;
  return -1;
}

int DoorProcess::WaitExit(std::chrono::milliseconds timeout) {
  // An overdue door is killed here, whereas Ended alone leaves it running.
  return Ended(timeout) ? exit_status_ : KillOverdue();
}

bool DoorProcess::Ended(std::chrono::milliseconds timeout) {
  if (exit_status_ != -2) return true;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!Reaped()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Reading goes on during the wait, as a door blocked on a full line would not reach its exit.
    Pump(10ms);
  }
  Pump(0ms);
  return true;
}

bool DoorProcess::WaitUntilRead(std::chrono::milliseconds timeout) {
  // The door's side of the terminal is opened because FIONREAD there counts the typed bytes the
  // door has not yet taken. With pipes or a socket there is no such name, and the answer is false.
  const int fd = open(line_slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto end = std::chrono::steady_clock::now() + timeout;
  int unread = 0;
  while (ioctl(fd, FIONREAD, &unread) == 0 && unread > 0 &&
         std::chrono::steady_clock::now() < end) {
    Pump(10ms);
  }
  close(fd);
  return unread == 0;
}

bool DoorProcess::WaitUntilAsleep(std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  auto quiet_since = start;
  long last = -1;
  for (auto now = start; now - start < timeout;
       now = std::chrono::steady_clock::now()) {
    const long switches = SwitchesWhileAsleep(pid_);
    // Being asleep at two looks is not enough, as the door may have run in between. Counts of 40,
    // 40 and 41 start the quiet period again at the third look, and so does -1.
    if (switches < 0 || switches != last) {
      last = switches;
      quiet_since = now;
    } else if (now - quiet_since >= quiet) {
      return true;
    }
    Pump(10ms);
  }
  return false;
}

// Plays a slow line by taking at most `chunk` bytes and then sleeping for `pause`: 240 bytes with
// 100 ms is at most 2400 bytes a second. It does not call Pump, so console output is not collected
// meanwhile.
int DoorProcess::RelayUntilExit(size_t chunk, std::chrono::milliseconds pause,
                                std::chrono::milliseconds timeout) {
  if (exit_status_ != -2) return exit_status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::vector<char> buf(chunk);
  while (!Reaped()) {
    if (std::chrono::steady_clock::now() >= end) return KillOverdue();
    pollfd p{line_master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(pause.count())) > 0 &&
        (p.revents & POLLIN)) {
      const ssize_t n = read(line_master_, buf.data(), buf.size());
      if (n > 0) line_out_.append(buf.data(), static_cast<size_t>(n));
      std::this_thread::sleep_for(pause);
    }
  }
  return exit_status_;
}

void DoorProcess::HangUp() {
  if (line_master_ >= 0) {
    close(line_master_);
    // With -1 in place, Pump, Type and the destructor pass over the line instead of using a number
    // the system may have reused. The console stays open, so the door's last words there can still
    // be read.
    line_master_ = -1;
  }
  if (line_keys_ >= 0) {
    close(line_keys_);
    line_keys_ = -1;
  }
}

ToolProcess::ToolProcess(const std::string& dir,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env)
    : outputs_(std::make_unique<TempDir>()) {
  // Files, unlike pipes, do not fill up and block the tool, so nobody has to read while it runs.
  const std::string out_path = *outputs_ / "out";
  const std::string err_path = *outputs_ / "err";
  std::vector<std::string> argv_strings = {DoorBinary()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  for (const auto& [name, value] : env)
    env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no terminal: a tool must not need one
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ToolProcess::~ToolProcess() {
  // With no time allowed, Wait looks once, kills a tool that is still running and reaps it. After
  // an earlier Wait pid_ is -1 and nothing happens.
  if (pid_ > 0) Wait(0ms);
}

ToolRun ToolProcess::Wait(std::chrono::milliseconds timeout) {
  ToolRun run;
  if (pid_ <= 0) return run;
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
  }
  // A result of 0 from waitpid means still running. A tool that is killed here or dies by a signal
  // leaves run.status at its default, but its output so far is still returned.
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  } else if (done == pid_ && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  // A second Wait then returns an empty run instead of waiting on a pid that is no longer ours.
  pid_ = -1;
  run.out = outputs_->Read("out");
  run.err = outputs_->Read("err");
  return run;
}

ToolRun RunTool(const std::string& dir, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env) {
  // The temporary lives to the end of the statement, so Wait has read the output files before its
  // destructor runs.
  return ToolProcess(dir, args, env).Wait();
}

}  // namespace qorvetta
