// The drop-file readers and writers of every format (the formats' table,
// which chooses one by the end of the drop file's path, is
// drop_file_formats.h). Each reader's first act is to set DropFileKind; it
// reads caller.DropFilePath. Each writer puts the caller's current state
// back in its format. Failures throw Fault.
#ifndef QORVETTA_DROPFILES_DROP_FILES_H_
#define QORVETTA_DROPFILES_DROP_FILES_H_

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"

namespace qorvetta {

// DOOR.SYS.
void ReadDoorSys(CallerRecord& c, DropFileHost& host);
void WriteDoorSys(const CallerRecord& c, DropFileHost& host);

// DORINFOx.DEF and CALLINFO.BBS.
void ReadDorinfo(CallerRecord& c, DropFileHost& host);
void WriteDorinfo(const CallerRecord& c, DropFileHost& host);
void ReadCallinfo(CallerRecord& c, DropFileHost& host);
void WriteCallinfo(const CallerRecord& c, DropFileHost& host);

// SFDOORS.DAT, USERINFO.DAT (read after the DOOR.SYS beside it), GTUSER.BBS
// (never written back) and TRIBBS.SYS.
void ReadSfdoors(CallerRecord& c, DropFileHost& host);
void WriteSfdoors(const CallerRecord& c, DropFileHost& host);
void ReadUserinfo(CallerRecord& c, DropFileHost& host);
void WriteUserinfo(const CallerRecord& c, DropFileHost& host);
void ReadGtuser(CallerRecord& c, DropFileHost& host);
void ReadTribbs(CallerRecord& c, DropFileHost& host);
void WriteTribbs(const CallerRecord& c, DropFileHost& host);

// DOOR32.SYS (never written back): the comm type and handle choose the line
// (CallerRecord::Line), the rest fills the caller's name, level and time.
void ReadDoor32Sys(CallerRecord& c, DropFileHost& host);

// PCBOARD.SYS with PCBOARD.DAT and the caller's users-file record; USERS.SYS.
void ReadPcboardSys(CallerRecord& c, DropFileHost& host);
void WritePcboardSys(const CallerRecord& c, DropFileHost& host);
void ReadUsersSys(CallerRecord& c, DropFileHost& host);
void WriteUsersSys(const CallerRecord& c, DropFileHost& host);

// The write-back by DropFileKind. Returns false for a kind that is no format
// (nothing written); a format that is never written back returns true and
// writes nothing.
bool WriteBackDropFile(const CallerRecord& c, DropFileHost& host);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILES_H_
