// The line to the caller, chosen and opened: the serial port through the
// built-in or the FOSSIL driver as the classic BBSes have it, or the ways a
// Linux BBS starts a native door (standard input and output, an inherited
// socket, optionally speaking telnet).
//
// The choice, first match:
//   1. the drop file says standard input and output (DOOR.SYS "COM0:STDIO",
//      DOOR32.SYS telnet with no handle): the FOSSIL driver;
//   2. the drop file names a socket (DOOR.SYS "COM0:SOCKETn", DOOR32.SYS
//      telnet with handle n), or else LINTEL_SOCKET=n: that socket;
//   3. "/FD" on the command line: the FOSSIL driver (standard I/O);
//   4. otherwise the built-in driver on ComPortNumber.
// A socket that the door did not inherit gives way to "/FD" when that is on
// the command line. A socket speaks telnet when LINTEL_TELNET=1.
#ifndef QORVETTA_KIT_DOOR_LINE_H_
#define QORVETTA_KIT_DOOR_LINE_H_

#include <string>

#include "kit/node_set_up.h"
#include "kit/session.h"

namespace qorvetta {

// How start-up reaches the caller: the choice above.
enum class LineWay { kBuiltIn, kFossil, kSocket };
struct LineChoice {
  LineWay way = LineWay::kBuiltIn;
  int socket = -1;  // kSocket: the descriptor
  bool telnet = false;
};

// The choice above for the caller record `c`, with "/FD" (`fossil_mode`) or
// without, as start-up makes it: the socket's descriptor is looked at.
LineChoice ChooseDoorLine(const CallerRecord& c, bool fossil_mode,
                          const Environment& env);

// Opens the line as start-up does (port ComPortNumber, the line's own
// settings, XON/XOFF with RTS/CTS). Through the FOSSIL driver, FossilStatus
// gets its answer, and one other than 1954h shows "Fossil driver not
// initialized!" for 5 seconds, after which the door goes on. A socket
// descriptor that is not a connected stream socket is Fault 68 (Device
// unavailable); a telnet socket is offered WILL ECHO, WILL SUPPRESS-GO-AHEAD
// and binary both ways.
void OpenDoorLine(Session& s);

// The reopen of CheckTime's line reset: the same line opened the same way,
// after the caller has held it (no second telnet offer; the same socket).
void ReopenDoorLine(Session& s);

// True when the session's line is (or, once opened, will be) the door's
// standard input and output. Meaningful after the drop file is read.
bool LineIsStandardIo(const Session& s);

// Where what is meant for the sysop and not the caller may be written (a
// program's output, a report LINTEL.ERR could not take): the door's standard
// error, unless that is the caller's line; -1 then, or when it is closed.
int StandardErrorOffTheLine(const Session& s);

// Whether the sysop's console may use the door's standard input and output,
// for main to choose the console before any session exists: not when they
// will be the line, nor with "/FD" on the command line whatever line is
// chosen. A set-up that stops start-up gives the answer of the command line,
// and start-up then reports the fault itself.
bool ConsoleMayUseStandardIo(const NodeSetUp& setup);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_LINE_H_
