#include "kit/door_line.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kit/waits.h"
#include "output/display_text.h"
#include "platform/blanks.h"
#include "platform/command_runner.h"
#include "platform/fault.h"
#include "serial/port.h"
#include "serial/socket_port.h"
#include "serial/telnet_port.h"

namespace qorvetta {

namespace {

void ShowFossilMissing(Session& s) {
  ClearScreen(s.out, 0);
  DisplayText(s.out, "Fossil driver not initialized!",
              {.foreground = 12,
               .background = 0,
               .blink = true,
               .row = 10,
               .column = 1,
               .new_line = true,
               .centre = true});
  Delay(s, 5);
}

void OpenLineOnce(Session& s, bool first_open) {
  // A first open fixes the way; a reopen takes the same way again.
  const LineChoice choice =
      ChooseDoorLine(s.caller, s.line.FossilMode, s.env());
  const int port = s.caller.ComPortNumber;
  switch (choice.way) {
    case LineWay::kFossil:
      // Standard I/O is the FOSSIL driver on this platform: the kit treats
      // it as such throughout (the line reset, Upgrade.bat's output). It has
      // no port number: a local drop file's port 0, with the sysop's "/FD"
      // over it, opens it all the same.
      s.line.FossilMode = true;
      s.line.FossilStatus =
          s.line.com.ComOpen(ComBackend::kFossil, std::max(port, 1));
      if (s.line.FossilStatus != kFossilSignature) ShowFossilMissing(s);
      return;
    case LineWay::kSocket: {
      s.line.com.ComClose();
      if (const auto problem = SocketPort::Problem(choice.socket)) {
        throw Fault(
            kDeviceUnavailable,
            "socket " + std::to_string(choice.socket) +
                (s.caller.Line == LineKind::kSocket ? " (the drop file's)"
                                                    : " (LINTEL_SOCKET)"),
            *problem);
      }
      std::unique_ptr<Port> line = std::make_unique<SocketPort>(choice.socket);
      if (choice.telnet) {
        line = std::make_unique<TelnetPort>(std::move(line), first_open);
      }
      s.line.com.Attach(std::move(line));
      return;
    }
    case LineWay::kBuiltIn:
      s.line.com.ComOpen(ComBackend::kBuiltIn, port, s.line.IrqNumber);
      return;
  }
}

void OpenLine(Session& s, bool first_open) {
  WhileDoing(first_open ? "opening the caller's line"
                        : "opening the caller's line again (a line reset)",
             [&] { OpenLineOnce(s, first_open); });
}

}  // namespace

LineChoice ChooseDoorLine(const CallerRecord& c, bool fossil_mode,
                          const Environment& env) {
  LineChoice choice;
  if (c.Line == LineKind::kStdio) {
    choice.way = LineWay::kFossil;
  } else if (c.Line == LineKind::kSocket) {
    choice.way = LineWay::kSocket;
    choice.socket = c.LineSocket;
  } else if (std::optional<int> fd = SocketFromEnvironment(env)) {
    choice.way = LineWay::kSocket;
    choice.socket = *fd;
  } else if (fossil_mode) {
    choice.way = LineWay::kFossil;
  }
  // A BBS that runs the door on standard I/O may still write its own socket
  // number into DOOR32.SYS, a descriptor the door never inherited: with
  // "/FD" the sysop has said the line is standard I/O.
  if (choice.way == LineWay::kSocket && fossil_mode &&
      !SocketPort::Usable(choice.socket)) {
    choice.way = LineWay::kFossil;
  }
  choice.telnet = choice.way == LineWay::kSocket &&
                  TrimBlanks(env.GetOr("LINTEL_TELNET")) == "1";
  return choice;
}

void OpenDoorLine(Session& s) { OpenLine(s, true); }

void ReopenDoorLine(Session& s) { OpenLine(s, false); }

bool LineIsStandardIo(const Session& s) {
  if (s.caller.LocalMode) return false;
  return ChooseDoorLine(s.caller, s.line.FossilMode, s.env()).way ==
         LineWay::kFossil;
}

int StandardErrorOffTheLine(const Session& s) {
  return OutputFdOffTheLine(s.line.com.WaitFd(), LineIsStandardIo(s));
}

bool ConsoleMayUseStandardIo(const NodeSetUp& setup) {
  if (setup.switches.FossilMode) return false;
  if (setup.switches.Local || setup.Stop) return true;
  return setup.caller.LocalMode || setup.caller.Line != LineKind::kStdio;
}

}  // namespace qorvetta
