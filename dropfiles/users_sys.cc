// USERS.SYS: PCBoard's extended door file, a header and a copy of the
// caller's user record beside PCBOARD.SYS. The USERS.SYS kind reads
// PCBOARD.SYS, PCBOARD.DAT and the users-file record first, then the account
// from USERS.SYS; at exit it writes the users record, PCBOARD.SYS and USERS.SYS
// back, the last marked as updated. The record is 258 bytes below version
// 1500 and 285 bytes (with the alias) from 1500 on, but a file of exactly 258
// bytes holds the short record whatever its version says: Linux BBS packages
// write it so with a version from 1500 on.
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/binary_codec.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/pcboard.h"
#include "platform/fault.h"
#include "platform/record_file.h"

namespace qorvetta {

namespace {

constexpr size_t kShortSize = 258;
constexpr size_t kLongSize = 285;
constexpr int32_t kLongVersion = 1500;

// The record's layout. Only the door's own fields are ever written
// (EncodeUsersSys); every other byte goes back as it was read.
constexpr FieldSpan kVersion{0, 2};       // int16
constexpr FieldSpan kUpdatedFlag{39, 1};  // set to 1 at exit
constexpr FieldSpan kName{40, 26};
constexpr FieldSpan kCity{66, 25};
constexpr FieldSpan kPassword{91, 13};
constexpr FieldSpan kDataPhone{104, 14};
constexpr FieldSpan kHomePhone{118, 14};
// 134..139: the time last on, "hh:mm", not read.
constexpr FieldSpan kExpertMode{140, 1};  // byte, 1 = yes
constexpr FieldSpan kDefaultProtocol{141, 1};
constexpr FieldSpan kSecurityLevel{145, 2};       // int16
constexpr FieldSpan kTimesOn{147, 2};             // int16
constexpr FieldSpan kPageLength{149, 1};          // byte
constexpr FieldSpan kUploads{150, 2};             // int16
constexpr FieldSpan kDownloads{152, 2};           // int16
constexpr FieldSpan kDailyDownloadBytes{154, 4};  // int32
constexpr FieldSpan kComment{158, 31};
constexpr FieldSpan kElapsedToday{220, 2};  // int16
// 222..223: the expiration date as a PCBoard day number, not read.
constexpr FieldSpan kMessagesRead{250, 4};  // int32
constexpr FieldSpan kMessagesLeft{254, 4};  // int32
static_assert(kMessagesLeft.offset + kMessagesLeft.size == kShortSize);
constexpr FieldSpan kAliasSwitch{258, 1};  // "0": no alias
constexpr FieldSpan kAlias{259, 26};
static_assert(kAlias.offset + kAlias.size == kLongSize);

// A text field as USERS.SYS holds it: zero-terminated and zero-filled, so
// zero bytes read as blanks before the trim.
std::string TextField(std::string_view r, FieldSpan field) {
  return TrimBlanks(ZeroBytesToBlanks(GetField(r, field)));
}

// PCBOARD.SYS in the directory of USERS.SYS.
std::string PcboardSysBeside(const std::string& users_sys) {
  const size_t keep = users_sys.size() > 9 ? users_sys.size() - 9 : 0;
  return users_sys.substr(0, keep) + "PCBOARD.SYS";
}

// The record of the USERS.SYS at `path`, read in one go: its first
// kLongSize bytes tell both the version and whether the file is exactly the
// short record.
std::string ReadUsersSysImage(const std::string& path,
                              FileIdentity& read_from) {
  const std::string start = ReadFileStart(path, kLongSize, &read_from);
  const auto shorter_than = [&path](size_t size) {
    return Fault(kInputPastEnd, path,
                 "shorter than the " + std::to_string(size) +
                     " bytes of a USERS.SYS record");
  };
  if (start.size() < kShortSize) throw shorter_than(kShortSize);
  // Nothing after the short record: it is the whole file.
  if (GetInt16LE(start, kVersion.offset) < kLongVersion ||
      start.size() == kShortSize) {
    return start.substr(0, kShortSize);
  }
  if (start.size() < kLongSize) throw shorter_than(kLongSize);
  return start;
}

// The door's own fields: the updated flag, without which PCBoard takes
// nothing back; the security level, when the sysop's arrow keys changed it;
// and the minutes used today, which carry the sysop's charges and gifts.
std::string EncodeUsersSys(const CallerRecord& c) {
  const std::string& read = c.Held.users_sys;
  if (read.size() != kShortSize && read.size() != kLongSize) {
    throw Fault(kIllegalFunctionCall, c.DropFilePath,
                "it was not read at start-up");
  }
  std::string r = read;
  PutByte(r, kUpdatedFlag.offset, 1);
  if (c.SecurityLevel != c.StartSecurityLevel) {
    PutLow16(r, kSecurityLevel.offset, c.SecurityLevel);
  }
  if (c.SysopTimeAdjust != 0) {
    PutInt16Checked(r, kElapsedToday.offset,
                    Long{c.SysopTimeAdjust} + c.ElapsedToday,
                    "USERS.SYS minutes used today");
  }
  return r;
}

}  // namespace

std::optional<ReadFailure> ReadUsersSys(CallerRecord& c,
                                        DropFileReaderHost& host) {
  c.DropFileKind = DropFileKind::kUsersSys;
  if (std::optional<ReadFailure> failure =
          ReadPcboardSysRecord(c, host, PcboardSysBeside(c.DropFilePath),
                               PcboardSysFields::kUsersSysKind)) {
    return failure;
  }
  ReadPcbDat(c, host);
  ReadUsersRecord(c, host, UsersRecordFields::kUsersSysKind);

  const std::string path = host.Resolve(c.DropFilePath);
  const std::string r =
      ReadUsersSysImage(path, c.Held.read_from[c.DropFilePath]);
  c.UsersSysVersion = GetInt16LE(r, kVersion.offset);
  c.Held.users_sys = r;

  c.UserName = TextField(r, kName);
  c.City = TextField(r, kCity);
  c.Password = TextField(r, kPassword);
  // The phones are zero-terminated too; their zero bytes are not kept, or
  // they would reach the users file's blank-filled phone fields at exit.
  c.DataPhone = TextField(r, kDataPhone);
  c.HomePhone = TextField(r, kHomePhone);
  c.ExpertMode = GetByte(r, kExpertMode.offset) == 1 ? "Y" : "N";
  c.DefaultProtocol = GetField(r, kDefaultProtocol);
  c.SecurityLevel = GetInt16LE(r, kSecurityLevel.offset);
  c.TimesOn = GetInt16LE(r, kTimesOn.offset);
  c.PageLength = GetByte(r, kPageLength.offset);
  c.Uploads = GetInt16LE(r, kUploads.offset);
  c.Downloads = GetInt16LE(r, kDownloads.offset);
  c.DailyDownloadBytes = GetInt32LE(r, kDailyDownloadBytes.offset);
  c.Comment = TextField(r, kComment);
  c.ElapsedToday = GetInt16LE(r, kElapsedToday.offset);
  c.MessagesRead = GetInt32LE(r, kMessagesRead.offset);
  c.MessagesLeft = GetInt32LE(r, kMessagesLeft.offset);
  if (r.size() == kLongSize) {
    c.Alias =
        GetField(r, kAliasSwitch) == "0" ? std::string() : TextField(r, kAlias);
  }
  c.StartSecurityLevel = c.SecurityLevel;
  return std::nullopt;
}

void WriteUsersSys(const CallerRecord& c, DropFileWriterHost& host) {
  std::vector<RecordWrite> records;
  records.push_back({c.UsersFilePath, c.RecordNumber, EncodeUsersRecord(c)});
  records.push_back({PcboardSysBeside(c.DropFilePath), 1, EncodePcboardSys(c)});
  records.push_back({c.DropFilePath, 1, EncodeUsersSys(c)});
  WriteRecordsInPlace(c, host, records);
}

}  // namespace qorvetta
