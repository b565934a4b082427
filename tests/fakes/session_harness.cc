/*
 * Joins the fakes into one session and can put it in the state of a connected remote caller
 * without reading a drop file. The clock's sources look at the line and the console through this
 * harness, so it must stay at its address while the clock is used.
 */
#include "tests/fakes/session_harness.h"

namespace qorvetta {

SessionHarness::SessionHarness(std::string command_line, LocalTime start)
    : clock(start),
      s(Platform{clock, env, runner, console, ports, system_log},
        std::move(command_line)) {
  // As poll() reports a hang-up, a line whose carrier is gone is ready.
  clock.AddSource(MemoryLine::kFd,
                  [this] { return !line().input.empty() || !line().carrier; });
  clock.AddSource(FakeConsole::kFd,
                  [this] { return !console.keys.empty() || console.hung_up; });
}

void SessionHarness::ConnectCaller() {
  s.program.ProgramName = "QORVETTA";
  s.program.ProgramVersion = " 1.0";
  s.program.VersionDate = "04/15/96";
  CallerRecord& c = s.caller;
  c.UserName = "JOHN Q PUBLIC";
  c.FirstName = "JOHN";
  c.BbsName = "Test BBS";
  c.BaudRate = "38400";
  c.ComPort = "COM1:";
  c.ComPortNumber = 1;
  c.NodeNumber = 1;
  c.MinutesLeft = 60;
  c.LocalDisplayOn = true;
  c.Ansi = true;
  c.Color = true;
  c.LocalMode = false;
  c.DropFileKind = DropFileKind::kDoorSys;
  c.LogonTime = "10:00";
  c.LogonMinute = 600;
  LocalTime now = clock.Now();
  // At 10:00 this is 10 * 60 + 0 = 600, equal to the fixed LogonMinute; another start time sets
  // them apart.
  s.timers.DoorStartMinute = now.hour * 60 + now.minute;
  s.timers.LastActivity = SecondsOfDay(now);
  s.line.com.ComOpen(ComBackend::kBuiltIn, 1);
  s.line.com.event.Armed = true;
}

}  // namespace qorvetta
