// The drop-file readers and writers of every format (the formats' table,
// which chooses one by the end of the drop file's path, is
// drop_file_formats.h). Each reader's first act is to set DropFileKind; it
// reads caller.DropFilePath. Each writer puts the caller's current state
// back in its format. Failures throw Fault; the PCBoard readers may also
// return a ReadFailure, the file's own end of the run.
#ifndef QORVETTA_DROPFILES_DROP_FILES_H_
#define QORVETTA_DROPFILES_DROP_FILES_H_

#include <optional>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"

namespace qorvetta {

// DOOR.SYS.
void ReadDoorSys(CallerRecord& c, DropFileReaderHost& host);
void WriteDoorSys(const CallerRecord& c, DropFileWriterHost& host);

// DORINFOx.DEF and CALLINFO.BBS.
void ReadDorinfo(CallerRecord& c, DropFileReaderHost& host);
void WriteDorinfo(const CallerRecord& c, DropFileWriterHost& host);
void ReadCallinfo(CallerRecord& c, DropFileReaderHost& host);
void WriteCallinfo(const CallerRecord& c, DropFileWriterHost& host);

// SFDOORS.DAT, USERINFO.DAT (read after the DOOR.SYS beside it), GTUSER.BBS
// (never written back) and TRIBBS.SYS.
void ReadSfdoors(CallerRecord& c, DropFileReaderHost& host);
void WriteSfdoors(const CallerRecord& c, DropFileWriterHost& host);
void ReadUserinfo(CallerRecord& c, DropFileReaderHost& host);
void WriteUserinfo(const CallerRecord& c, DropFileWriterHost& host);
void ReadGtuser(CallerRecord& c, DropFileReaderHost& host);
void ReadTribbs(CallerRecord& c, DropFileReaderHost& host);
void WriteTribbs(const CallerRecord& c, DropFileWriterHost& host);

// DOOR32.SYS (never written back): the comm type and handle choose the line
// (CallerRecord::Line), the rest fills the caller's name, level and time.
void ReadDoor32Sys(CallerRecord& c, DropFileReaderHost& host);

// PCBOARD.SYS with PCBOARD.DAT and the caller's users-file record; USERS.SYS.
std::optional<ReadFailure> ReadPcboardSys(CallerRecord& c,
                                          DropFileReaderHost& host);
void WritePcboardSys(const CallerRecord& c, DropFileWriterHost& host);
std::optional<ReadFailure> ReadUsersSys(CallerRecord& c,
                                        DropFileReaderHost& host);
void WriteUsersSys(const CallerRecord& c, DropFileWriterHost& host);

// The write-back by DropFileKind. Returns false for a kind that is no format
// (nothing written); a format that is never written back returns true and
// writes nothing.
bool WriteBackDropFile(const CallerRecord& c, DropFileWriterHost& host);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILES_H_
