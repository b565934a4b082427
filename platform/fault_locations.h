// The numbered steps that a LINTEL.ERR line names ("ERROR # 53 in Line 30"):
// the place in the door a fault happened. A fault that carries no location of
// its own is reported at the step in progress (Session::Location).
#ifndef QORVETTA_PLATFORM_FAULT_LOCATIONS_H_
#define QORVETTA_PLATFORM_FAULT_LOCATIONS_H_

namespace qorvetta {

enum FaultLocation : int {
  // Start-up.
  kClockStep = 1,           // the DOS check and the timers
  kSwitchesStep = 2,        // the activity clock, the interrupt line, "/FD"
  kCommandLineStep = 3,     // the configuration file's name, "LOCAL"
  kConfigurationStep = 10,  // the kit's lines of the configuration file
  // Start-up running the drop file's reader, by format.
  kPcboardSysStep = 11,
  kUsersSysStep = 12,
  kDoorSysStep = 13,
  kCallinfoStep = 14,
  kDorinfoStep = 16,
  kSfdoorsStep = 17,
  kUserinfoStep = 18,
  kGtuserTribbsStep = 19,  // GTUSER.BBS, TRIBBS.SYS and DOOR32.SYS
  kSetUpStep = 21,  // local mode, the configuration error, the caller set up

  // A drop file that is missing, by the reader that looked for it.
  kCallinfoLocation = 20,
  kDoorSysLocation = 30,
  kDoor32SysLocation = 32,
  kDorinfoLocation = 40,
  kGtuserLocation = 45,
  kPcboardSysLocation = 50,
  kTribbsLocation = 73,
  kUserinfoLocation = 75,
  kSfdoorsLocation = 120,

  // The door's end.
  kGoodbyeStep = 90,
  kWriteBackStep = 91,
  kReleaseStep = 92,

  // The verification door's main routine.
  kReadDoorLines = 100,
  kOpenActivityLog = 101,
  kBanner = 102,
  kNumberEntry = 103,
  kCallerIdStep = 110,
  kDropPhoneStep = 111,
  kVerifierStep = 112,
  kRegisterStep = 113,
  kRegisterBusy = 114,  // another process kept QORUSED.DAT locked
  kOutcomeStep = 120,   // the same number as SFDOORS.DAT's missing file
  kEndStep = 130,
};

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_FAULT_LOCATIONS_H_
