// The door session: the kit-wide state, in parts by who owns them (the
// node's set-up as read, the caller, the line, the screens, the output
// position, the timers, the input routine's state), and the platform
// services it runs on. main builds it over the real clock, line and console;
// tests build it over fakes and drive a whole door in memory.
#ifndef QORVETTA_KIT_SESSION_H_
#define QORVETTA_KIT_SESSION_H_

#include <cstdint>
#include <memory>
#include <string>

#include "dropfiles/caller_record.h"
#include "kit/config_lines.h"
#include "kit/node_set_up.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/system_log.h"
#include "platform/text_file.h"
#include "serial/com.h"
#include "terminal/console.h"
#include "terminal/local_screen.h"

namespace qorvetta {

// The services a session runs on. The session does not own them.
struct Platform {
  Clock& clock;
  const Environment& env;
  CommandRunner& runner;
  Console& console;
  PortOpener& ports;
  SystemLog& system_log;
};

// The program's constants, set by the door before DoorStart.
struct ProgramConstants {
  std::string ProgramName;
  std::string ProgramVersion;
  std::string VersionDate;
};

// The line to the caller and how start-up opened it: a line reset opens it
// again the same way.
struct SessionLine {
  explicit SessionLine(PortOpener& ports) : com(ports) {}

  Com com;
  bool FossilMode = false;  // driven through the FOSSIL driver
  int IrqNumber = 0;
  uint16_t FossilStatus = 0;  // the driver's answer to the last open
};

// The sysop's screens and what the status rows show.
struct SessionScreens {
  LocalScreen local;  // the sysop's screen model
  // The caller's screen as it goes on while the local display is off.
  LocalScreen hidden;
  bool HelpLineShown = false;  // rows 24-25 show the help line
};

// The clocks of the input routine, the status line and the time checks.
struct SessionTimers {
  int32_t LastActivity = 0;  // second of day of the caller's last key
  int DoorStartMinute = 0;
  int MinutesInDoor = 0;
  int KeyboardTimeout = 0;
};

// The input routine's state between calls.
struct SessionInput {
  std::string InputResult;  // the text the last InputLine left
  bool ChatActive = false;
  bool SuppressNewLine = false;  // the next end of input makes no line break
};

class Session {
 public:
  // `command_line`: the words after the program name joined by blanks.
  Session(const Platform& platform, std::string command_line);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Clock& clock() const { return clock_; }
  const Environment& env() const { return env_; }
  CommandRunner& runner() const { return runner_; }
  Console& console() const { return console_; }
  SystemLog& system_log() const { return system_log_; }
  LocalTime Now() const { return clock_.Now(); }

  // The words after the program name, joined by blanks, as given.
  const std::string& command_line() const { return command_line_; }

  // Hands over the node's set-up once it is read: main reads it before the
  // session exists (to choose the console), else DoorStart reads it. It is
  // kept whole and never changed.
  void GiveSetUp(NodeSetUp setup);
  // The set-up given, or nullptr before.
  const NodeSetUp* setup() const { return setup_.get(); }

  // True when the command line holds the word LOCAL (the set-up's switch).
  bool CommandLineLocal() const;

  // The numbered step in progress (kit/kit_steps.h, door/door_steps.h),
  // reported with a fault that carries none. StepInProgress sets it.
  int Location() const { return location_; }

  ProgramConstants program;
  CallerRecord caller;  // SysopTimeAdjust is in it, for the writers
  SessionLine line;
  SessionScreens screens;
  SessionInput input;
  // The output position and LiteralOnce: the output routines' view of the
  // caller, the line, the sysop's screen and the input result.
  Output out;
  SessionTimers timers;

  std::unique_ptr<ConfigLines> ConfigFile;  // channel 1 after DoorStart

  // Set once DoorExit has started the drop file's write-back, so that the
  // write-back runs once however many roads reach the end.
  bool DropFileWrittenBack = false;

  // The lines of a fault's report that LINTEL.ERR could not take, for the
  // door's standard error once the console has given the sysop's terminal
  // back; empty when there are none, or when standard error is the caller's
  // line.
  std::string UnloggedReport;

 private:
  const std::string command_line_;
  std::unique_ptr<const NodeSetUp> setup_;
  friend class StepInProgress;
  int location_ = 0;
  Clock& clock_;
  const Environment& env_;
  CommandRunner& runner_;
  Console& console_;
  SystemLog& system_log_;
};

// Marks the step in progress for the length of a scope; Begin moves the
// scope on to its next step. A scope left normally puts back the step it
// interrupted. One left by an exception keeps its own, so that the report of
// the fault names the step it happened in.
class StepInProgress {
 public:
  StepInProgress(Session& s, int location);
  ~StepInProgress();
  StepInProgress(const StepInProgress&) = delete;
  StepInProgress& operator=(const StepInProgress&) = delete;

  void Begin(int location) { s_.location_ = location; }

 private:
  Session& s_;
  int interrupted_;
  int exceptions_;  // in flight when the scope began
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SESSION_H_
