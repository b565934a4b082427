// Start-up: DoorStart takes the command line apart, reads the kit's lines of
// the configuration file (or sets up local mode), runs the drop-file reader,
// paints the status line, opens the line and arms the carrier watch.
#ifndef QORVETTA_KIT_DOOR_START_H_
#define QORVETTA_KIT_DOOR_START_H_

#include <string>

#include "kit/session.h"

namespace qorvetta {

// The command line's switches, as DoorStart reads them.
struct CommandLineSwitches {
  std::string ConfigFileName;
  bool Local = false;
  int FossilMode = 0;
  int IrqNumber = 0;
};
CommandLineSwitches ParseCommandLine(const std::string& command_line,
                                     const Environment& env);

// Configuration line 1's substitution of %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID%, each once, in order.
std::string SubstituteEnvironment(const std::string& line,
                                  const Environment& env);

void DoorStart(Session& s);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_DOOR_START_H_
