// DOOR32.SYS: eleven lines, the drop file of doors that Linux and 32-bit
// BBSes start with the caller's connection handed over.
//   1 comm type (0 local, 1 serial, 2 telnet)   7 alias
//   2 comm handle (socket, or serial port)      8 security level
//   3 baud rate                                 9 minutes left
//   4 BBS software name                        10 emulation (0 ASCII, 1 ANSI,
//   5 user record number                          2 Avatar, 3 RIP, 4 max)
//   6 real name                                11 node number
// It is read only: the BBS keeps its own account of the call.
#include <string>
#include <vector>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"

namespace qorvetta {

namespace {

constexpr int kDoor32SysLines = 11;

enum CommType : Int { kLocalComm = 0, kSerialComm = 1, kTelnetComm = 2 };
enum Emulation : Int { kAscii = 0, kRip = 3 };

void SetLocal(CallerRecord& c) {
  c.ComPort = "COM0:";
  c.ComPortNumber = 0;
  c.LocalMode = true;
  c.BaudRate = "LOCAL";
}

}  // namespace

void ReadDoor32Sys(CallerRecord& c, DropFileReaderHost& host) {
  const std::vector<std::string> lines = ReadDropFileLines(
      c, host, DropFileKind::kDoor32Sys, kDoor32SysLocation, kDoor32SysLines);
  auto line = [&](int n) -> const std::string& {
    return lines[static_cast<size_t>(n) - 1];
  };

  RequireDropFile(IsNumberLine(line(1)), c, "DOOR32.SYS", kDoor32SysLocation);
  c.BaudRateText = line(3);
  c.BaudRate = line(3);
  c.PortRate = line(3);
  c.Line = LineKind::kPort;
  c.LineSocket = -1;
  const Int handle = IntValue(line(2));
  switch (IntValue(line(1))) {
    case kSerialComm:
      // The handle is the port number; outside 1..15 it is no port.
      c.ComPort = "COM" + NumberText(handle) + ":";
      c.ComPortNumber = handle;
      if (handle < 1 || handle > 15) SetLocal(c);
      break;
    case kTelnetComm:
      // No descriptor (0 or below): the BBS runs the door on its standard
      // input and output.
      if (handle <= 0) {
        c.Line = LineKind::kStdio;
        c.ComPort = "COM0:STDIO";
      } else {
        c.Line = LineKind::kSocket;
        c.LineSocket = handle;
        c.ComPort = "COM0:SOCKET" + NumberText(handle);
      }
      c.ComPortNumber = 1;
      break;
    default:
      // Local, or a comm type this door does not know: no line to open.
      SetLocal(c);
      break;
  }

  c.DropBbsName = line(4);
  c.RecordNumber = IntValue(line(5));
  c.UserName = line(6);
  c.Alias = line(7);
  c.SecurityLevel = LongValue(line(8));
  c.MinutesLeft = IntValue(line(9));
  const Int emulation = IntValue(line(10));
  const bool graphics = emulation != kAscii;
  c.Ansi = graphics;
  c.Color = graphics;
  c.GraphicsMode = emulation == kRip ? "RIP" : graphics ? "GR" : "NG";
  c.NodeNumber = IntValue(line(11));

  SetLogonTime(c, CurrentHhMm(host));
  c.StartSecurityLevel = c.SecurityLevel;
}

}  // namespace qorvetta
