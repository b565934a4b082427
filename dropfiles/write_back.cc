#include "dropfiles/drop_files.h"

namespace qorvetta {

bool WriteBackDropFile(const CallerRecord& c, DropFileHost& host) {
  switch (c.DropFileKind) {
    case kPcboardSys:
      WritePcboardSys(c, host);
      return true;
    case kUsersSys:
      WriteUsersSys(c, host);
      return true;
    case kDoorSys:
      WriteDoorSys(c, host);
      return true;
    case kCallinfoBbs:
      WriteCallinfo(c, host);
      return true;
    case kDorinfoDef:
      WriteDorinfo(c, host);
      return true;
    case kSfdoorsDat:
      WriteSfdoors(c, host);
      return true;
    case kUserinfoDat:
      // The DOOR.SYS read beside it stays as the BBS wrote it.
      WriteUserinfo(c, host);
      return true;
    case kGtuserBbs:
    case kDoor32Sys:
      // GTUSER.BBS and DOOR32.SYS are never written back.
      return true;
    case kTribbsSys:
      WriteTribbs(c, host);
      return true;
    default:
      return false;
  }
}

}  // namespace qorvetta
