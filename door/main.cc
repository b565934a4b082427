// qorvetta: a BBS door that verifies a caller's telephone number.
//
//   qorvetta CONFIG [LOCAL] [/FD] [/n | *n | /%IRQ%]
//   qorvetta --attach SOCKET|DIRECTORY   the sysop's terminal on a door
//   qorvetta --check CONFIG [LOCAL] ...  what the door would do on this node
//   qorvetta --register [DIR|FILE] ...   the register of used numbers
//   qorvetta --help | -h | --version      the usage, the version
//
// main builds the real platform (clock, line, console, programs) and runs
// the door over it; everything else lives in the libraries.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attach/attach_client.h"
#include "console/open_console.h"
#include "door/node_check.h"
#include "door/register_tool.h"
#include "door/usage.h"
#include "door/verification_door.h"
#include "kit/door_line.h"
#include "kit/node_set_up.h"
#include "kit/session.h"
#include "kit/waits.h"
#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/environment.h"
#include "platform/print_text.h"
#include "platform/signals.h"
#include "platform/system_log.h"
#include "serial/hangup_signals.h"
#include "serial/port.h"

int main(int argc, char** argv) {
  using namespace qorvetta;
  // The sysop's tools come before the door's own command line, which never
  // starts with "--" (nor is "-h"): a door's start goes straight on.
  if (argc >= 2 && argv[1][0] == '-') {
    const std::string_view tool = argv[1];
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (tool == "--attach") return RunAttachClient(rest);
    if (tool == "--check") return RunNodeCheck(rest);
    if (tool == "--register") return RunRegisterTool(rest);
    if (const int status = RunUsageTool(tool); status >= 0) return status;
  }
  const std::string command_line =
      JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  InstallHangupSignals();
  IgnoreFileSizeLimitSignal();
  const Environment& env = ProcessEnvironment();
  // The node's set-up is read once: it decides whether the console may use
  // standard input and output, and start-up applies it.
  NodeSetUp setup = ReadNodeSetUp(command_line, env, RealClock().Now());
  std::unique_ptr<PortOpener> ports = RealPortOpener(env);
  int status = 0;
  std::string unlogged;
  {
    std::unique_ptr<Console> console =
        OpenConsole(env, ConsoleMayUseStandardIo(setup));
    Session session(Platform{RealClock(), env, RealCommandRunner(), *console,
                             *ports, RealSystemLog()},
                    command_line);
    session.GiveSetUp(std::move(setup));
    status = RunDoor(session);
    // The sysop's terminal shows the door's last words as the console
    // closes.
    PresentLocalScreen(session);
    unlogged = std::move(session.UnloggedReport);
  }
  // A fault that LINTEL.ERR could not take, below the console's last words.
  if (!unlogged.empty()) PrintText(stderr, unlogged);
  return status;
}
