// The verification door's numbered steps, as a LINTEL.ERR line names them
// ("ERROR # 70 in Line 114"): where in the door's main routine a fault
// happened. The kit numbers its own (kit/kit_steps.h).
#ifndef QORVETTA_DOOR_DOOR_STEPS_H_
#define QORVETTA_DOOR_DOOR_STEPS_H_

namespace qorvetta {

enum DoorStep : int {
  kReadDoorLines = 100,
  kOpenActivityLog = 101,
  kBanner = 102,
  kNumberEntry = 103,
  kCallerIdStep = 110,
  kDropPhoneStep = 111,
  kVerifierStep = 112,
  kRegisterStep = 113,
  kRegisterBusy = 114,  // another process kept the register locked
  kOutcomeStep = 120,   // the same number as SFDOORS.DAT's missing file
  kEndStep = 130,
};

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_DOOR_STEPS_H_
