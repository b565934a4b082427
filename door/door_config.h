// The door's own four configuration lines, read after the kit's lines.
#ifndef QORVETTA_DOOR_DOOR_CONFIG_H_
#define QORVETTA_DOOR_DOOR_CONFIG_H_

#include <string>

#include "kit/config_lines.h"

namespace qorvetta {

struct DoorConfig {
  std::string CallerIdLogPath;  // upper-cased; "NONE" switches the check off
  std::string VerifierLogPath;  // upper-cased; "NONE" switches it off
  std::string DropPhoneCheck;   // upper-cased; only "Y" switches it on

  bool CallerIdCheckOn() const { return CallerIdLogPath != "NONE"; }
  bool VerifierCheckOn() const { return VerifierLogPath != "NONE"; }
  bool DropPhoneCheckOn() const { return DropPhoneCheck == "Y"; }
};

// Reads the four lines (the first is not used) from `file`, each whole and
// untrimmed; lines 2 to 4 upper-cased. A file that ends first is Fault 62.
DoorConfig ReadDoorConfig(ConfigLines& file);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_DOOR_CONFIG_H_
