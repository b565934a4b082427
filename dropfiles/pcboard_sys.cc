// PCBOARD.SYS: PCBoard's binary drop file, one record of 128 bytes, and the
// reader and writer of the PCBOARD.SYS kind.
#include <optional>
#include <string>

#include "dropfiles/binary_codec.h"
#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "dropfiles/pcboard.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/record_file.h"

namespace qorvetta {

namespace {

// The record's layout. Bytes 66..79, 112..124 and 126..127 are not read;
// only the door's own fields are ever written (EncodePcboardSys).
constexpr FieldSpan kLocalDisplay{0, 2};  // "-1" yes, anything else no
constexpr FieldSpan kPrinterOn{2, 2};
constexpr FieldSpan kPageBell{4, 2};
constexpr FieldSpan kCallerAlarm{6, 2};
constexpr FieldSpan kSysopNextFlag{8, 1};
constexpr FieldSpan kErrorCorrected{9, 2};  // "-1" yes
constexpr FieldSpan kGraphics{11, 1};       // "Y" yes
// 12: a held byte, passed through.
constexpr FieldSpan kPortRate{13, 5};
constexpr FieldSpan kBaudRate{18, 5};
constexpr FieldSpan kRecordNumber{23, 2};  // int16
constexpr FieldSpan kFirstName{25, 15};
constexpr FieldSpan kPassword{40, 12};
constexpr FieldSpan kLogonMinute{52, 2};  // int16
constexpr FieldSpan kMinutesUsed{54, 2};  // int16
constexpr FieldSpan kLogonTime{56, 5};    // hh:mm
constexpr FieldSpan kTimeAllowed{61, 2};  // int16
constexpr FieldSpan kDownloadK{63, 2};    // int16, kilobytes
constexpr FieldSpan kConference{65, 1};
// 80..83: a held field, passed through.
constexpr FieldSpan kUserName{84, 25};
constexpr FieldSpan kMinutesLeft{109, 2};  // int16
constexpr FieldSpan kNodeNumber{111, 1};   // byte
constexpr FieldSpan kPortDigit{125, 1};    // "0".."9"
constexpr FieldSpan kLastField{126, 2};    // not read
// Ties the end of the layout to the record size: 126 + 2 = 128.
static_assert(kLastField.offset + kLastField.size == kPcboardSysSize);

// PCBoard writes each of the four switches at the start as "-1" or " 0";
// any digits, minus signs and blanks there are taken, but not bytes that no
// BBS writes there.
bool HasPcboardFlags(std::string_view r) {
  // Bytes 0..7 hold the four switches. Only the character set is tested, so "0 " and " 1" pass
  // here and are then read as 0.
  const std::string_view flags = r.substr(0, kCallerAlarm.offset + 2);
  return flags.find_first_not_of("-0123456789 ") == std::string_view::npos;
}

}  // namespace

std::optional<ReadFailure> ReadPcboardSysRecord(CallerRecord& c,
                                                DropFileReaderHost& host,
                                                const std::string& dos_path,
                                                PcboardSysFields fields) {
  std::optional<std::string> image = ReadRecord(
      host.Resolve(dos_path), kPcboardSysSize, 1, &c.Held.read_from[dos_path]);
  if (!image) return ReadFailure{"Error reading PCBOARD.SYS"};
  c.Held.pcboard_sys = std::move(*image);
  const std::string& r = c.Held.pcboard_sys;
  RequireDropFile(HasPcboardFlags(r), c, "PCBOARD.SYS", kPcboardSysLocation);

  c.BaudRate = UpperCase(TrimBlanks(GetField(r, kBaudRate)));
  c.PortRate = TrimBlanks(GetField(r, kPortRate));
  // PCBoard leaves the connect rate blank when no door should run.
  if (c.BaudRate.empty()) return ReadFailure{};

  c.LocalDisplayOn = GetPcbFlag(r, kLocalDisplay.offset);
  c.PrinterOn = GetPcbFlag(r, kPrinterOn.offset);
  c.PageBell = GetPcbFlag(r, kPageBell.offset);
  c.CallerAlarm = GetPcbFlag(r, kCallerAlarm.offset);
  c.SysopNextFlag = TrimBlanks(GetField(r, kSysopNextFlag));
  c.ErrorCorrected = GetField(r, kErrorCorrected) == "-1";
  const bool graphics = GetField(r, kGraphics) == "Y";
  c.GraphicsMode.assign(1, graphics ? 'Y' : 'N');
  c.Color = graphics;
  c.RecordNumber = GetInt16LE(r, kRecordNumber.offset);
  c.FirstName = TrimBlanks(GetField(r, kFirstName));
  c.LogonMinute = GetInt16LE(r, kLogonMinute.offset);
  c.LogonTime = GetField(r, kLogonTime);
  c.TimeAllowed = GetInt16LE(r, kTimeAllowed.offset);
  c.DownloadBytesAllowed = Long{GetInt16LE(r, kDownloadK.offset)} * 1024;
  c.ConferenceExited = GetField(r, kConference);
  c.MinutesLeft = GetInt16LE(r, kMinutesLeft.offset);
  c.NodeNumber = GetByte(r, kNodeNumber.offset);
  const char port = r[kPortDigit.offset];
  c.ComPortNumber = port >= '0' && port <= '9' ? port - '0' : 0;
  if (fields == PcboardSysFields::kPcboardSysKind) {
    c.Password = TrimBlanks(GetField(r, kPassword));
    c.MinutesUsed = GetInt16LE(r, kMinutesUsed.offset);
    c.UserName = TrimBlanks(GetField(r, kUserName));
  }
  return std::nullopt;
}

// The door's own fields: the four switches of the sysop's keys (F9, F3, F4,
// F7), the sysop's flag (its keys, or PCBOARD.DAT's "X"), the minutes used
// and the minutes left; each put in only where it changed, so that PCBoard's
// own spelling of a value ("0 " for no) stays.
std::string EncodePcboardSys(const CallerRecord& c) {
  if (c.Held.pcboard_sys.size() != kPcboardSysSize) {
    throw Fault(kIllegalFunctionCall, c.DropFilePath,
                "it was not read at start-up");
  }
  std::string r = c.Held.pcboard_sys;
  auto flag = [&r](FieldSpan field, bool value) {
    if (GetPcbFlag(r, field.offset) != value)
      PutPcbFlag(r, field.offset, value);
  };
  flag(kLocalDisplay, c.LocalDisplayOn);
  flag(kPrinterOn, c.PrinterOn);
  flag(kPageBell, c.PageBell);
  flag(kCallerAlarm, c.CallerAlarm);
  if (TrimBlanks(GetField(r, kSysopNextFlag)) != c.SysopNextFlag) {
    PutField(r, kSysopNextFlag, c.SysopNextFlag);
  }
  auto minutes = [&r](FieldSpan field, Int value, std::string_view what) {
    if (GetInt16LE(r, field.offset) != value) {
      PutInt16Checked(r, field.offset, value, what);
    }
  };
  minutes(kMinutesUsed, c.MinutesUsed, "PCBOARD.SYS minutes used");
  minutes(kMinutesLeft, c.MinutesLeftNow, "PCBOARD.SYS minutes left");
  return r;
}

std::optional<ReadFailure> ReadPcboardSys(CallerRecord& c,
                                          DropFileReaderHost& host) {
  c.DropFileKind = DropFileKind::kPcboardSys;
  host.CheckSystemFile(c.DropFilePath, kPcboardSysLocation);
  if (std::optional<ReadFailure> failure = ReadPcboardSysRecord(
          c, host, c.DropFilePath, PcboardSysFields::kPcboardSysKind)) {
    return failure;
  }
  ReadPcbDat(c, host);
  ReadUsersRecord(c, host, UsersRecordFields::kPcboardSysKind);
  c.StartSecurityLevel = c.SecurityLevel;
  return std::nullopt;
}

void WritePcboardSys(const CallerRecord& c, DropFileWriterHost& host) {
  std::vector<RecordWrite> records;
  records.push_back({c.UsersFilePath, c.RecordNumber, EncodeUsersRecord(c)});
  records.push_back({c.DropFilePath, 1, EncodePcboardSys(c)});
  WriteRecordsInPlace(c, host, records);
}

}  // namespace qorvetta
