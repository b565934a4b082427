// The kit's numbered steps, as a LINTEL.ERR line names them ("ERROR # 53 in
// Line 3"): where in start-up or the door's end a fault happened. A fault
// that carries no location of its own is reported at the step in progress
// (Session::Location). The drop-file readers number their own steps
// (dropfiles/drop_file_steps.h), and so does the door (door/door_steps.h).
#ifndef QORVETTA_KIT_KIT_STEPS_H_
#define QORVETTA_KIT_KIT_STEPS_H_

namespace qorvetta {

enum KitStep : int {
  // Start-up.
  kClockStep = 1,           // the DOS check and the timers
  kSwitchesStep = 2,        // the activity clock, the interrupt line, "/FD"
  kCommandLineStep = 3,     // the configuration file's name, "LOCAL"
  kConfigurationStep = 10,  // the kit's lines of the configuration file
  kSetUpStep = 21,  // local mode, the configuration error, the caller set up

  // The door's end.
  kGoodbyeStep = 90,
  kWriteBackStep = 91,
  kReleaseStep = 92,
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_KIT_STEPS_H_
