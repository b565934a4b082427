/*
 * Checks the USERS.SYS kind over a small PCBoard directory holding PCBOARD.SYS, PCBOARD.DAT, a
 * users file and USERS.SYS. Tests build the files from patched byte images, read them into a
 * record, change some fields, write back and compare whole files with the images. Since the
 * fixture keeps the images it wrote, a comparison shows both that the intended bytes changed and
 * that the others did not. The write needs a read before it, because it starts from the bytes the
 * read held in the record.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dropfiles/drop_files.h"
#include "dropfiles/pcboard.h"
#include "platform/fault.h"
#include "tests/fixtures/pcboard_test_fixture.h"

namespace qorvetta {
namespace {

// USERS.SYS of version 1500 (285 bytes): zero-terminated, zero-filled texts.
Patches UsersSysFields() {
  // Offsets count from 0 in the record. The texts differ from those in the PCBoard files, so a
  // field taken from the wrong file shows up in a test.
  return {
      {0, Int16(1500)},
      {39, Byte(0)},
      {40, Pad("JOHN DOE", 26, '\0')},
      {66, Pad("SHELBYVILLE", 25, '\0')},
      {91, Pad("HUSH", 13, '\0')},
      {104, Pad("555-777-8888", 14, '\0')},
      {118, Pad("555-999-0000", 14, '\0')},
      {134, "09:00 "},
      {140, Byte(1)},
      {141, "G"},
      {145, Int16(110)},
      {147, Int16(40)},
      {149, Byte(24)},
      {150, Int16(3)},
      {152, Int16(4)},
      {154, Int32(123456)},
      {158, Pad("USERS COMMENT", 31, '\0')},
      {220, Int16(25)},
      {222, Int16(0)},
      {250, Int32(1000)},
      {254, Int32(77)},
      {258, Byte(0)},
      {259, Pad("JD", 26, '\0')},
  };
}

// The four string members hold the bytes last written by WriteStandardBbs and serve as the
// "before" side of the comparisons.
class UsersSysTest : public PcboardFilesTest {
 protected:
  void SetUp() override {
    PcboardFilesTest::SetUp();
    c.DropFilePath = "C:\\PCB\\USERS.SYS";
  }

  // The caller's patches are applied after the standard fields, so a patch at the same offset
  // wins. Each call rewrites the files, which lets a loop start every case from the same state.
  void WriteStandardBbs(const Patches& users_sys_patches = {},
                        const Patches& sys = {}, const Patches& user = {},
                        size_t users_sys_size = 285) {
    // This password and name must not reach the record, since for this kind both come from
    // USERS.SYS.
    pcboard_sys =
        Patched(Record(128, PcboardSysFields()),
                {{40, Pad("PCBPASS", 12)}, {84, Pad("PCB NAME", 25)}});
    pcboard_sys = Patched(pcboard_sys, sys);
    users_record = Patched(Record(400, UsersRecordFields()), user);
    users_file = UsersFile(3, 2, users_record);
    users_sys = Patched(Record(users_sys_size, {}), UsersSysFields());
    users_sys = Patched(users_sys, users_sys_patches);
    WriteBbs(pcboard_sys, users_file);
    dir.Write("pcb/USERS.SYS", users_sys);
  }

  std::optional<ReadFailure> Reread() {
    // A short record does not assign Alias, so without a new record the alias of the case before
    // would remain. The path is lost with the old record and has to be set again.
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\USERS.SYS";
    return ReadUsersSys(c, host);
  }

  std::string pcboard_sys;
  std::string users_record;
  std::string users_file;
  std::string users_sys;
};

TEST_F(UsersSysTest, TakesTheAccountFromUsersSysAndTheRestFromPcboardFiles) {
  WriteStandardBbs();
  ReadUsersSys(c, host);

  EXPECT_EQ(c.DropFileKind, DropFileKind::kUsersSys);
  EXPECT_EQ(c.UsersSysVersion, 1500);
  EXPECT_EQ(c.UserName, "JOHN DOE");
  EXPECT_EQ(c.City, "SHELBYVILLE");
  EXPECT_EQ(c.Password, "HUSH");
  EXPECT_EQ(c.DataPhone, "555-777-8888");
  EXPECT_EQ(c.HomePhone, "555-999-0000");
  EXPECT_EQ(c.ExpertMode, "Y");
  EXPECT_EQ(c.DefaultProtocol, "G");
  EXPECT_EQ(c.SecurityLevel, 110);
  EXPECT_EQ(c.TimesOn, 40);
  EXPECT_EQ(c.PageLength, 24);
  EXPECT_EQ(c.Uploads, 3);
  EXPECT_EQ(c.Downloads, 4);
  EXPECT_EQ(c.DailyDownloadBytes, 123456);
  EXPECT_EQ(c.Comment, "USERS COMMENT");
  EXPECT_EQ(c.ElapsedToday, 25);
  EXPECT_EQ(c.MessagesRead, 1000);
  EXPECT_EQ(c.MessagesLeft, 77);
  EXPECT_EQ(c.Alias, "JD");

  // From PCBOARD.SYS, which gives neither the password, the minutes used
  // nor the name for this kind.
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.MinutesUsed, 0);
  EXPECT_EQ(c.RecordNumber, 2);
  EXPECT_EQ(c.DownloadBytesAllowed, 100 * 1024);
  EXPECT_EQ(c.MinutesLeft, 45);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.ConferenceExited, Byte(3));
  // PCBOARD.DAT beside USERS.SYS, and three dates of the users record.
  EXPECT_EQ(c.PcbDatPath, "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(c.LastCallDate, "12-24-95");
  EXPECT_EQ(c.LastScanDate, "951201");
  EXPECT_EQ(c.ExpirationDate, "960101");
  // The whole image is held as read, not just the decoded fields, because the writer patches a
  // copy of it.
  EXPECT_EQ(c.Held.users_sys, users_sys);
}

// The expert byte must be the number 1; the letter "Y" counts as no. The alias switch is the
// reverse: only the character "0" turns the alias off, and a zero byte does not. Version 1499 cuts
// the record at 258 bytes, before the switch and the alias.
TEST_F(UsersSysTest, SingleBytes) {
  struct Case {
    const char* name;
    Patches patches;
    std::string expert, alias;
  } cases[] = {
      {"expert 1", {{140, Byte(1)}}, "Y", "JD"},
      {"expert 0", {{140, Byte(0)}}, "N", "JD"},
      {"expert letter Y", {{140, "Y"}}, "N", "JD"},
      {"alias switch character 0", {{258, "0"}}, "Y", ""},
      {"alias switch zero byte", {{258, Byte(0)}}, "Y", "JD"},
      {"alias switch N", {{258, "N"}}, "Y", "JD"},
      {"version 1499", {{0, Int16(1499)}}, "Y", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteStandardBbs(k.patches);
    Reread();
    EXPECT_EQ(c.ExpertMode, k.expert);
    EXPECT_EQ(c.Alias, k.alias);
  }
}

// The security level and the sysop's time are unchanged, so in USERS.SYS only the flag at 39 is
// set. The 20 minutes go to offset 54 of PCBOARD.SYS instead.
TEST_F(UsersSysTest, UnchangedRunMarksTheRecordUpdatedAndNothingElse) {
  WriteStandardBbs();
  ReadUsersSys(c, host);
  c.MinutesLeftNow = c.MinutesLeft;
  c.MinutesUsed = 20;  // the status line's count, whatever the caller did
  WriteUsersSys(c, host);

  EXPECT_EQ(dir.Read("pcb/USERS.SYS"), Patched(users_sys, {{39, Byte(1)}}));
  EXPECT_EQ(dir.Read("pcb/PCBOARD.SYS"),
            Patched(pcboard_sys, {{54, Int16(20)}}));
  // USERS.SYS's account does not overwrite the users record's.
  EXPECT_EQ(dir.Read("pcb/Users"), users_file);
}

// The sysop's adjustment is added to the 25 minutes read from the file: 25 + 10 = 35 and 25 - 5 =
// 20. With no adjustment the field is left as read.
TEST_F(UsersSysTest, MinutesUsedTodayCarryTheSysopsCharges) {
  struct Case {
    Int sysop_time_adjust;
    std::string at_220;
  } cases[] = {
      {0, Int16(25)},
      {10, Int16(35)},
      {-5, Int16(20)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sysop_time_adjust);
    WriteStandardBbs();
    Reread();
    c.SysopTimeAdjust = k.sysop_time_adjust;
    // The caller's own minutes must not show at offset 220, so this value differs from every
    // adjustment.
    c.MinutesUsed = 30;
    WriteUsersSys(c, host);
    const std::string written = dir.Read("pcb/USERS.SYS");
    EXPECT_EQ(written.substr(220, 2), k.at_220);
  }
}

// The level 200 differs from the 110 at the start, so it is written: as two bytes at 145 in
// USERS.SYS and as one byte at 107 in the users record.
TEST_F(UsersSysTest, TheSysopsSecurityChangeLandsInUsersSysAndTheUsersFile) {
  WriteStandardBbs();
  ReadUsersSys(c, host);
  c.SecurityLevel = 200;
  // Fields the door does not own go back as read, whatever the record says.
  c.PageLength = 0;
  c.Uploads = -1;
  c.DailyDownloadBytes = -7;
  c.MessagesLeft = 78;
  c.Alias = "A NEW ALIAS";
  c.ExpirationDate = "951224";
  c.UserName = "NOT WRITTEN";
  c.City = "NOT WRITTEN";
  WriteUsersSys(c, host);
  EXPECT_EQ(dir.Read("pcb/USERS.SYS"),
            Patched(users_sys, {{39, Byte(1)}, {145, Int16(200)}}));
  EXPECT_EQ(dir.Read("pcb/Users"),
            UsersFile(3, 2, Patched(users_record, {{107, Byte(200)}})));
}

// The file is 285 bytes long, but version 1499 makes the reader hold only the first 258. The write
// replaces just those, so the 27 bytes after them stay.
TEST_F(UsersSysTest, VersionBelow1500LeavesTheAliasBytesAlone) {
  WriteStandardBbs({{0, Int16(1499)}});
  ReadUsersSys(c, host);
  EXPECT_EQ(c.Held.users_sys.size(), 258u);
  c.Alias = "IGNORED";
  WriteUsersSys(c, host);
  const std::string written = dir.Read("pcb/USERS.SYS");
  ASSERT_EQ(written.size(), 285u);
  EXPECT_EQ(written.substr(258), users_sys.substr(258));
  EXPECT_EQ(written[39], '\1');
}

// A file needs 258 bytes, or 285 when its version is 1500 or later, except that exactly 258 bytes
// is always a short record. So version 1500 fails at 259 bytes though it passes at 258. Bytes
// beyond the record, such as the last 15 of a 300-byte file, are allowed and must survive the
// write.
TEST_F(UsersSysTest, FileLengths) {
  struct Case {
    int version;
    size_t size;
    int error;  // 0: read and written back
  } cases[] = {
      {1499, 257, kInputPastEnd},
      {1500, 259, kInputPastEnd},
      {1500, 284, kInputPastEnd},
      {1530, 257, kInputPastEnd},
      {1499, 258, 0},
      {1500, 258, 0},  // exactly the short record: read as one
      {1530, 258, 0},
      {1500, 285, 0},
      {1500, 300, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.version) + " " + std::to_string(k.size));
    // A full record plus 15 more bytes makes 300, the longest case; the others are cut from its
    // front.
    const std::string whole =
        Record(285, UsersSysFields()) + Record(300, {}).substr(285);
    WriteStandardBbs();
    // Replaces only USERS.SYS, so the files read before it stay in order and an error can only
    // come from its length.
    dir.Write("pcb/USERS.SYS",
              Patched(whole, {{0, Int16(k.version)}}).substr(0, k.size));
    const std::string before = dir.Read("pcb/USERS.SYS");
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\USERS.SYS";
    // When the read throws, the write is not reached, which is why the error cases expect the
    // files unchanged.
    EXPECT_EQ(FaultOf([&] {
                ReadUsersSys(c, host);
                WriteUsersSys(c, host);
              }),
              k.error);
    const std::string after = dir.Read("pcb/USERS.SYS");
    ASSERT_EQ(after.size(), k.size);
    if (k.error != 0) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(dir.Read("pcb/Users"), users_file);
    } else {
      // The same rule as the reader's: the long record needs both the version and more than 258
      // bytes.
      const size_t record = k.version >= 1500 && k.size > 258 ? 285 : 258;
      EXPECT_EQ(c.Held.users_sys.size(), record);
      EXPECT_EQ(c.UserName, "JOHN DOE");
      EXPECT_EQ(c.Alias, record == 285 ? "JD" : "");
      EXPECT_EQ(after.substr(record), before.substr(record));
      EXPECT_EQ(after.substr(0, 2), before.substr(0, 2));  // the version
      EXPECT_EQ(after[39], '\1');
    }
  }
}

// PCBOARD.SYS is read first, and its failure is returned to the caller rather than thrown, before
// USERS.SYS is opened.
TEST_F(UsersSysTest, ShortOrBlankPcboardSys) {
  WriteStandardBbs();
  dir.Write("pcb/PCBOARD.SYS", pcboard_sys.substr(0, 100));
  std::optional<ReadFailure> failure = ReadUsersSys(c, host);
  ASSERT_TRUE(failure);  // the run ends
  EXPECT_EQ(failure->message, "Error reading PCBOARD.SYS");

  // Blanks at offset 18 also end the run, but with an empty message. Having a failure at all is
  // the signal, not its text.
  WriteStandardBbs({}, {{18, "     "}});
  failure = Reread();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "");
}

// Unlike a short PCBOARD.SYS, a missing file is thrown as a fault. The files are rebuilt on each
// pass, so only one is missing at a time.
TEST_F(UsersSysTest, MissingFilesAreFaults) {
  for (const char* name : {"pcb/USERS.SYS", "pcb/PCBOARD.SYS"}) {
    SCOPED_TRACE(name);
    WriteStandardBbs();
    std::remove((dir / name).c_str());
    EXPECT_EQ(FaultOf([&] { Reread(); }), kFileNotFound);
  }
}

// USERS.SYS takes a security level of 256; the users file's byte does not.
TEST_F(UsersSysTest, ValueThatDoesNotFitLeavesEveryFileUntouched) {
  // One byte holds 0 to 255, so these are the nearest values outside it on either side.
  for (Long security : {256, -1}) {
    SCOPED_TRACE(security);
    WriteStandardBbs();
    Reread();
    c.SecurityLevel = security;
    // WriteUsersSys encodes all three records before it writes the first, so a value that cannot
    // be encoded stops it while the files are still whole. Encoding and writing them one by one
    // could leave them out of step.
    EXPECT_EQ(FaultOf([&] { WriteUsersSys(c, host); }), kIllegalFunctionCall);
    EXPECT_EQ(dir.Read("pcb/Users"), users_file);
    EXPECT_EQ(dir.Read("pcb/PCBOARD.SYS"), pcboard_sys);
    EXPECT_EQ(dir.Read("pcb/USERS.SYS"), users_sys);
  }
}

}  // namespace
}  // namespace qorvetta
