// The caller record: the one set of caller and door-run fields, the union of
// what the drop-file formats carry. DoorStart fills it from the configuration
// and one reader; the kit updates a few fields during the run; the writer of
// the same format puts it back at exit. Fields are held wide (int as 32-bit,
// long as 64-bit) so a text drop file gets back the number it gave. Switches
// are bools: each reader decodes its file's yes ("Y", "-1", "TRUE") once and
// the writer of the same format encodes it back.
#ifndef QORVETTA_DROPFILES_CALLER_RECORD_H_
#define QORVETTA_DROPFILES_CALLER_RECORD_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace qorvetta {

using Int = int32_t;   // the record's "int"
using Long = int64_t;  // the record's "long"

// Which reader filled the record.
enum class DropFileKind : Int {
  kNone = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kDorinfoDef = 6,
  kSfdoorsDat = 7,
  kUserinfoDat = 8,
  kGtuserBbs = 9,
  kTribbsSys = 10,
  kDoor32Sys = 11,
};

// True for the PCBoard kinds (PCBOARD.SYS and USERS.SYS), whose callers carry
// the sysop's next flag.
inline bool PcboardKind(DropFileKind kind) {
  return kind == DropFileKind::kPcboardSys || kind == DropFileKind::kUsersSys;
}

// How the line to the caller is reached. kPort is the classic way: the port
// number goes to the built-in or the FOSSIL driver. A Linux BBS may instead
// hand the door its standard input and output (DOOR.SYS "COM0:STDIO", a
// DOOR32.SYS telnet handle of 0 or -1) or an inherited socket descriptor
// (DOOR.SYS "COM0:SOCKETn", a DOOR32.SYS telnet handle n).
enum class LineKind : Int { kPort = 0, kStdio = 1, kSocket = 2 };

// One line of a text drop file as the BBS wrote it: its text, untrimmed, and
// how it ended ("\r\n", "\n", "\r", or empty when the file, or a Ctrl-Z,
// ended it).
struct HeldLine {
  std::string text;
  std::string end;
};

// A text drop file as read, for its writer, which changes only the lines the
// door owns and gives every other byte back as it was.
struct HeldText {
  std::vector<HeldLine> lines;  // up to the format's count of lines
  std::string rest;             // what followed them: more lines, a Ctrl-Z
  // How the file's first line ended, for the lines a writer adds (CR LF
  // when none did).
  std::string line_end = "\r\n";
};

// What a reader holds of its file, exactly as read, so that its writer can
// put back what the door did not change.
struct PassThrough {
  // The text file read last, the one written back (USERINFO.DAT, not the
  // DOOR.SYS read before it).
  HeldText text;
  std::string pcboard_sys;   // PCBOARD.SYS record image (128 bytes)
  std::string users_record;  // the caller's PCBoard users-file record (400)
  std::string users_sys;     // USERS.SYS image (258 or 285 bytes)
  // Each file read, by the DOS path it was read as: a writer writes back
  // only the very file that was read.
  std::map<std::string, FileIdentity> read_from;
};

struct CallerRecord {
  // Identity of the caller.
  std::string UserName;
  std::string FirstName;
  std::string LastName;
  std::string Alias;
  std::string City;
  std::string HomePhone;
  std::string DataPhone;
  std::string Password;
  std::string BirthDate;
  std::string Comment;
  Int RecordNumber = 0;

  // Account and limits.
  Long SecurityLevel = 0;
  Int TimesOn = 0;
  std::string LastCallDate;
  std::string LastScanDate;
  std::string ExpirationDate;
  std::string ExpertMode;
  std::string DefaultProtocol;
  Int PageLength = 0;
  Long Uploads = 0;
  Long Downloads = 0;
  Long UploadK = 0;
  Long DownloadK = 0;
  Long DailyDownloadK = 0;
  Long MaxDailyDownloadK = 0;
  Long FilesToday = 0;
  Long MaxDailyFiles = 0;
  Long DownloadBytesAllowed = 0;
  Long DailyDownloadBytes = 0;
  Long MessagesLeft = 0;
  Long MessagesRead = 0;
  Int ElapsedToday = 0;
  Int TimeCredits = 0;
  Int DoorsOpened = 0;
  Int TimeAllowed = 0;

  // Time of this call.
  Int MinutesLeft = 0;
  Int MinutesLeftNow = 0;
  Int MinutesUsed = 0;
  std::string LogonTime;  // hh:mm
  Int LogonMinute = 0;
  std::string SecondsLeft;
  std::string EventTime;
  std::string LastCallTime;
  // Minutes the sysop has charged (positive) or given (negative) with the
  // sysop keys and chat: the kit's, kept here for the writers (USERS.SYS adds
  // it to the minutes used today).
  Int SysopTimeAdjust = 0;

  // Connection and node.
  std::string BaudRate;
  std::string PortRate;
  std::string BaudRateText;
  std::string ComPort;
  Int ComPortNumber = 0;
  Int NodeNumber = 0;
  bool LocalMode = false;  // no caller on the line
  bool ErrorCorrected = false;
  Int DataBits = 0;
  LineKind Line = LineKind::kPort;
  Int LineSocket = -1;  // the inherited descriptor when Line is kSocket

  // Terminal and display.
  bool Color = false;  // the caller takes colour
  bool Ansi = false;   // the caller's terminal takes ANSI sequences
  std::string GraphicsMode;
  std::string AnsiCapable;
  Int DefaultColor = 0;
  // The sysop's local screen shows the door (F9 turns it off and on).
  bool LocalDisplayOn = false;
  bool PrinterOn = false;
  bool PageBell = false;
  bool CallerAlarm = false;
  std::string SysopNextFlag;
  bool RecordLocking = false;

  // BBS, configuration and run.
  std::string DropFilePath;
  qorvetta::DropFileKind DropFileKind = qorvetta::DropFileKind::kNone;
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string SysopName;
  std::string DropBbsName;
  std::string DropSysopName;
  std::string DropSysopFirstName;
  std::string DropSysopLastName;
  std::string MainPath;
  std::string GenPath;
  std::string Conferences;
  std::string ConferenceExited;

  // PCBoard working fields.
  std::string UsersFilePath;
  std::string PcbDatPath;
  Int UsersSysVersion = 0;

  // The security level the drop file gave at start-up (shown after "Sec(").
  Long StartSecurityLevel = 0;

  PassThrough Held;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_CALLER_RECORD_H_
