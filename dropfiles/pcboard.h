// PCBoard's files: the binary drop file PCBOARD.SYS (128 bytes), PCBoard's
// text configuration PCBOARD.DAT, and the caller's 400-byte record in the
// users file that PCBOARD.DAT names. The PCBOARD.SYS kind reads all three and
// writes the users record and PCBOARD.SYS back; the USERS.SYS kind
// (dropfiles/users_sys.cc) shares them. Each writer puts the door's fields into
// the image read at start-up, so every other byte goes back as it was.
//
// The readers and writers themselves (ReadPcboardSys, WritePcboardSys) are
// declared in dropfiles/drop_files.h; this header holds what the two kinds
// share.
#ifndef QORVETTA_DROPFILES_PCBOARD_H_
#define QORVETTA_DROPFILES_PCBOARD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"

namespace qorvetta {

inline constexpr size_t kPcboardSysSize = 128;
inline constexpr size_t kUsersRecordSize = 400;

// Fills PcbDatPath (the PCBDAT environment variable, else derived from
// DropFilePath by DropFileKind), then UsersFilePath (line 29),
// SysopNextFlag ("X" when it is empty and line 78's number is -1) and
// RecordLocking (line 90 exactly "-1"). Lines are used untrimmed.
void ReadPcbDat(CallerRecord& c, DropFileReaderHost& host);

// What the two kinds take from PCBOARD.SYS.
enum class PcboardSysFields {
  kPcboardSysKind,  // everything in the table
  kUsersSysKind,    // not the password, minutes used, full name, field 80
};

// Reads PCBOARD.SYS at `dos_path` into c.Held.pcboard_sys and fills the
// connection and the fields that `fields` names. A file shorter than 128
// bytes is the failure "Error reading PCBOARD.SYS"; a blank connect rate, by
// which PCBoard says that no door is to run, a failure without a message.
std::optional<ReadFailure> ReadPcboardSysRecord(CallerRecord& c,
                                                DropFileReaderHost& host,
                                                const std::string& dos_path,
                                                PcboardSysFields fields);

// What the two kinds take from the caller's users-file record.
enum class UsersRecordFields {
  kPcboardSysKind,  // everything in the table
  kUsersSysKind,    // only the scan date, expiration date and date last on
};

// Reads record RecordNumber of the users file at UsersFilePath into
// c.Held.users_record and fills the fields that `fields` names. A record
// number below 1 or a record past the end of the file is Fault 63.
void ReadUsersRecord(CallerRecord& c, DropFileReaderHost& host,
                     UsersRecordFields fields);

// The images the writers put back: the image read at start-up with the
// door's fields put into it where the run changed them. Every check of a
// value happens here, so a value that does not fit its field (a security
// level above 255 is Fault 5, an int16 field out of range Fault 6) stops the
// write-back before any file is touched.
std::string EncodeUsersRecord(const CallerRecord& c);
std::string EncodePcboardSys(const CallerRecord& c);

// One record that a writer puts back in place.
struct RecordWrite {
  std::string dos_path;
  int64_t number;     // counted from 1
  std::string image;  // the whole record
};

// Opens every file first, checks that each is the file read at start-up
// (else Fault 70) and that each record still lies wholly in its file (else
// Fault 63), then writes each record with one write, in order. A file that
// cannot be opened thus stops the write-back before any write.
void WriteRecordsInPlace(const CallerRecord& c, DropFileWriterHost& host,
                         const std::vector<RecordWrite>& records);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_PCBOARD_H_
