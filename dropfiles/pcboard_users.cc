// The caller's record in PCBoard's users file (fixed records of 400 bytes,
// numbered from 1) and the in-place write of the PCBoard records.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/binary_codec.h"
#include "dropfiles/line_file.h"
#include "dropfiles/pcboard.h"
#include "platform/fault.h"
#include "platform/record_file.h"

namespace qorvetta {

namespace {

// The fields the door reads; only the security level is ever written
// (EncodeUsersRecord).
constexpr FieldSpan kCity{25, 24};
constexpr FieldSpan kDataPhone{61, 13};
constexpr FieldSpan kHomePhone{74, 13};
constexpr FieldSpan kLastCallDate{87, 6};  // YYMMDD
constexpr FieldSpan kExpertMode{98, 1};
constexpr FieldSpan kDefaultProtocol{99, 1};
constexpr FieldSpan kLastScanDate{101, 6};
constexpr FieldSpan kSecurityLevel{107, 1};  // byte
constexpr FieldSpan kTimesOn{108, 2};        // int16
constexpr FieldSpan kPageLength{110, 1};     // byte
constexpr FieldSpan kUploads{111, 2};        // int16
constexpr FieldSpan kDownloads{113, 2};      // int16
constexpr FieldSpan kComment{123, 30};
constexpr FieldSpan kExpirationDate{185, 6};  // YYMMDD
// The last field ends at 185 + 6 = 191, well inside the 400 bytes.
static_assert(kExpirationDate.offset + kExpirationDate.size <=
              kUsersRecordSize);

// The reason of the fault for a record the users file does not have.
std::string NoSuchRecord(int64_t number) {
  return "the file has no record " + std::to_string(number) +
         " (the drop file's record number)";
}

}  // namespace

void ReadUsersRecord(CallerRecord& c, DropFileReaderHost& host,
                     UsersRecordFields fields) {
  std::optional<std::string> image =
      ReadRecord(host.Resolve(c.UsersFilePath), kUsersRecordSize,
                 c.RecordNumber, &c.Held.read_from[c.UsersFilePath]);
  // A record number of 0 or less, or one past the end of the file.
  if (!image) {
    throw Fault(kBadRecordNumber, c.UsersFilePath,
                NoSuchRecord(c.RecordNumber));
  }
  c.Held.users_record = std::move(*image);
  const std::string& r = c.Held.users_record;

  c.LastCallDate = YymmddToMmDdYy(TrimBlanks(GetField(r, kLastCallDate)));
  c.LastScanDate = GetField(r, kLastScanDate);
  c.ExpirationDate = GetField(r, kExpirationDate);
  if (fields == UsersRecordFields::kUsersSysKind) return;

  c.City = TrimBlanks(GetField(r, kCity));
  c.DataPhone = TrimBlanks(GetField(r, kDataPhone));
  c.HomePhone = TrimBlanks(GetField(r, kHomePhone));
  c.ExpertMode = GetField(r, kExpertMode);
  c.DefaultProtocol = GetField(r, kDefaultProtocol);
  c.SecurityLevel = GetByte(r, kSecurityLevel.offset);
  c.TimesOn = GetInt16LE(r, kTimesOn.offset);
  c.PageLength = GetByte(r, kPageLength.offset);
  c.Uploads = GetInt16LE(r, kUploads.offset);
  c.Downloads = GetInt16LE(r, kDownloads.offset);
  c.Comment = GetField(r, kComment);
}

// The door's own field: the security level, when the sysop's arrow keys
// changed it from the one the drop file gave.
std::string EncodeUsersRecord(const CallerRecord& c) {
  if (c.Held.users_record.size() != kUsersRecordSize) {
    throw Fault(kIllegalFunctionCall, c.UsersFilePath,
                "its record was not read at start-up");
  }
  std::string r = c.Held.users_record;
  if (c.SecurityLevel != c.StartSecurityLevel) {
    PutByteChecked(r, kSecurityLevel.offset, c.SecurityLevel,
                   "users file security level");
  }
  return r;
}

void WriteRecordsInPlace(const CallerRecord& c, DropFileWriterHost& host,
                         const std::vector<RecordWrite>& records) {
  std::vector<std::unique_ptr<RecordWriter>> files;
  for (const RecordWrite& record : records) {
    auto file = std::make_unique<RecordWriter>(host.Resolve(record.dos_path),
                                               FileReadAs(c, record.dos_path));
    const auto length = static_cast<int64_t>(record.image.size());
    if (record.number < 1 || file->Size() < record.number * length) {
      throw Fault(kBadRecordNumber, record.dos_path,
                  NoSuchRecord(record.number));
    }
    files.push_back(std::move(file));
  }
  for (size_t i = 0; i < records.size(); ++i) {
    files[i]->WriteRecord(records[i].number, records[i].image);
  }
}

}  // namespace qorvetta
