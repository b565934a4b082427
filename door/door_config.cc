/*
 * Reads the door's settings strictly in file order, so each call below, even the unused first,
 * must keep its place.
 */
#include "door/door_config.h"

#include "platform/dos_names.h"

namespace qorvetta {

DoorConfig ReadDoorConfig(ConfigLines& file) {
  DoorConfig config;
  file.ReadLineOrFault();
  config.CallerIdLogPath = UpperCase(file.ReadLineOrFault());
  config.VerifierLogPath = UpperCase(file.ReadLineOrFault());
  config.DropPhoneCheck = UpperCase(file.ReadLineOrFault());
  return config;
}

}  // namespace qorvetta
