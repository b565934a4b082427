// The drop files' numbered steps, as a LINTEL.ERR line names them ("ERROR #
// 53 in Line 30"): the step of start-up that runs a format's reader, and the
// location a reader reports a missing drop file at.
#ifndef QORVETTA_DROPFILES_DROP_FILE_STEPS_H_
#define QORVETTA_DROPFILES_DROP_FILE_STEPS_H_

namespace qorvetta {

enum DropFileStep : int {
  // Start-up running the drop file's reader, by format.
  kPcboardSysStep = 11,
  kUsersSysStep = 12,
  kDoorSysStep = 13,
  kCallinfoStep = 14,
  kDorinfoStep = 16,
  kSfdoorsStep = 17,
  kUserinfoStep = 18,
  kGtuserTribbsStep = 19,  // GTUSER.BBS, TRIBBS.SYS and DOOR32.SYS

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
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILE_STEPS_H_
