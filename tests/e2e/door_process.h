// Runs the real build/qorvetta as a BBS would: in a node directory, with its
// line on a pseudo-terminal whose master side is the caller, and optionally a
// second pseudo-terminal as the sysop's console. Tests type as the caller,
// wait for text and read what the door sent.
#ifndef QORVETTA_TESTS_E2E_DOOR_PROCESS_H_
#define QORVETTA_TESTS_E2E_DOOR_PROCESS_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorvetta {

using namespace std::chrono_literals;

class TempDir;

class DoorProcess {
 public:
  struct Options {
    std::string node_dir;                    // the door's working directory
    std::vector<std::string> args;           // after the program name
    std::map<std::string, std::string> env;  // added to a clean environment
    bool line_on_pty = true;    // LINTEL_COM1 = a pseudo-terminal's slave
    bool stdio_on_pty = false;  // standard input and output on that pty
    // That pty is the door's controlling terminal, so that its hang-up
    // sends the door SIGHUP.
    bool controlling_terminal = false;
    bool console_on_pty = false;       // LINTEL_CONSOLE = a second pty
    unsigned short console_rows = 25;  // of that pty (80 columns)
    // Standard input and output on two pipes (the caller's keys, the door's
    // output) instead of a pseudo-terminal.
    bool stdio_on_pipes = false;
    // When >= 0: the line is one end of a connected socket pair, inherited
    // by the door as this descriptor; the test holds the other end.
    int socket_fd = -1;
    // When >= 0: the door runs as this user and group (the test must be
    // root); the line's and the console's pty slaves are given to it.
    int run_as_uid = -1;
    int run_as_gid = -1;
    // When >= 0: the largest file the door may write (RLIMIT_FSIZE), so that
    // a write past it fails as on a full disk.
    long file_size_limit = -1;
    // When not empty (and standard output is on no pty or pipe): standard
    // output goes to this file, created, instead of /dev/null.
    std::string stdout_path;
    // The door's standard error: /dev/null, a pipe the test reads
    // (error_output()), or the line's pseudo-terminal (with stdio_on_pty).
    enum class Stderr { kNull, kCaptured, kLine } stderr_to = Stderr::kNull;
    // When set (the test must be root): the door runs in a mount namespace
    // of its own whose /dev is the system's with this socket as /dev/log,
    // so that what it sends the system log reaches the test.
    std::string dev_log;
    // The door to run, when not DoorBinary().
    std::string binary;
    // When set: run this command (its program an absolute path, a shell or a
    // wrapper script, say) instead of the door and `args`, as a BBS whose
    // command line starts the door by name; the door's directory comes
    // first in its PATH.
    std::vector<std::string> command;
  };

  explicit DoorProcess(Options options);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Sends bytes as the caller.
  void Type(std::string_view bytes);
  // Sends bytes as the sysop (console pty).
  void SysopType(std::string_view bytes);
  // Sends many bytes as the caller while reading what the door sends, so
  // that neither side waits on the other; false when the door takes nothing
  // for `timeout` or the line is gone.
  bool TypeAll(std::string_view bytes,
               std::chrono::milliseconds timeout = 120s);
  // Reads until `text` has appeared in the line output after the mark.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = 15s);
  // As WaitFor, reading the output without its escape sequences, so that
  // text echoed a character at a time, each at its own position, is found
  // as it was typed.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = 15s);
  bool WaitForConsole(std::string_view text,
                      std::chrono::milliseconds timeout = 15s);
  // Reads what the door sends for `timeout` (less once something came).
  void ReadFor(std::chrono::milliseconds timeout) { Pump(timeout); }
  // Moves the mark to the end of what has been read, so that later waits
  // look only at new output.
  void Mark() { mark_ = line_out_.size(); }
  // Waits for the door to end; its exit status, or -1 on time-out (killed).
  int WaitExit(std::chrono::milliseconds timeout = 20s);
  // True once the door has ended, waiting at most `timeout` for it (a door
  // still running is left running).
  bool Ended(std::chrono::milliseconds timeout);
  // Waits until the door has read every byte typed on its pseudo-terminal
  // line; false after `timeout`.
  bool WaitUntilRead(std::chrono::milliseconds timeout = 15s);
  // Waits until every thread of the door has slept through `quiet` without
  // a wake-up, reading its output meanwhile: the door is in a wait that
  // nothing pending will end soon. False after `timeout`.
  bool WaitUntilAsleep(std::chrono::milliseconds quiet = 200ms,
                       std::chrono::milliseconds timeout = 15s);
  // Waits for the door to end as a BBS that relays the line to its caller
  // and stops relaying when the door exits: it takes at most `chunk` bytes
  // every `pause`, and nothing once it has seen the exit. Returns as
  // WaitExit.
  int RelayUntilExit(size_t chunk, std::chrono::milliseconds pause,
                     std::chrono::milliseconds timeout = 20s);
  // The caller hangs up: the master side of the line (the pipes, the
  // socket's other end) is closed.
  void HangUp();

  const std::string& line_output() const { return line_out_; }
  const std::string& console_output() const { return console_out_; }
  // The line's slave device path (to compare its settings afterwards).
  const std::string& line_device() const { return line_slave_name_; }
  // The console's slave device path, when the console is on a pty.
  const std::string& console_device() const { return console_slave_name_; }
  pid_t pid() const { return pid_; }
  // What the door wrote on its standard error (Stderr::kCaptured), read to
  // its end: call it once the door has ended.
  std::string error_output();

 private:
  void Pump(std::chrono::milliseconds timeout);
  // True once the door has ended, its status recorded in exit_status_.
  bool Reaped();
  // Kills the door that outlived its wait and reaps it; returns -1.
  int KillOverdue();

  pid_t pid_ = -1;
  int line_master_ = -1;  // the caller's side: read the door's output here
  int line_keys_ = -1;    // where the caller types, when not line_master_
  int console_master_ = -1;
  int stderr_read_ = -1;
  std::string dev_dir_;  // where the system's /dev is seen, for dev_log
  std::string line_slave_name_;
  std::string console_slave_name_;
  std::string line_out_;
  std::string console_out_;
  size_t mark_ = 0;
  int exit_status_ = -2;
};

// The door binary run as a sysop runs one of its tools: in `dir`, without a
// terminal (its own session), standard input at end of file, both outputs
// collected in files, with a clean environment and `env` added.
struct ToolRun {
  int status = -1;  // the exit status, -1 when killed or not started
  std::string out;
  std::string err;
};

class ToolProcess {
 public:
  ToolProcess(const std::string& dir, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {});
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Waits for the end (killing the process after `timeout`).
  ToolRun Wait(std::chrono::milliseconds timeout = 60s);

 private:
  std::unique_ptr<TempDir> outputs_;
  pid_t pid_ = -1;
};

// Starts the tool and waits for its end.
ToolRun RunTool(const std::string& dir, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {});

// The path of the door binary under test.
std::string DoorBinary();
// A copy of it that any user can run: the build tree may lie where only its
// owner can enter (a checkout in root's 0700 home), and a door run as another
// user must still reach its binary.
std::string DoorBinaryForAnyUser();

// Runs the shell command `command` followed by `args`, each quoted; its
// exit status (-1 when it could not be run), its standard output in
// `output`.
int RunCommand(const std::string& command, const std::vector<std::string>& args,
               std::string* output);

// `bytes` without their escape and control sequences.
std::string WithoutEscapes(std::string_view bytes);

// The termios of a device, for comparing before and after a run.
termios DeviceSettings(const std::string& device);

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_E2E_DOOR_PROCESS_H_
