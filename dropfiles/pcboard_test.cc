#include "dropfiles/pcboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/pcboard_test_fixture.h"

namespace qorvetta {
namespace {

class PcboardSysTest : public PcboardFilesTest {
 protected:
  // The base SetUp maps drive C to the temporary directory, without which the path below leads
  // nowhere.
  void SetUp() override {
    PcboardFilesTest::SetUp();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
  }

  // The standard BBS: PCBOARD.SYS from the table (plus `sys`), the caller's
  // record at 2 of 3 (plus `user`).
  void WriteStandardBbs(const Patches& sys = {}, const Patches& user = {},
                        const std::string& pcb_dat = PcbDat()) {
    // The two Fields names mean the fixture's functions here; they hide the enumerations of the
    // same names that the readers take.
    pcboard_sys = Patched(Record(128, PcboardSysFields()), sys);
    users_file =
        UsersFile(3, 2, Patched(Record(400, UsersRecordFields()), user));
    WriteBbs(pcboard_sys, users_file, pcb_dat);
  }

  // The exact bytes last written by WriteStandardBbs, kept so that tests can build their expected
  // files from them.
  std::string pcboard_sys;
  std::string users_file;
};

TEST_F(PcboardSysTest, ReadsTheDropFilePcbDatAndTheCallersRecord) {
  WriteStandardBbs();
  ReadPcboardSys(c, host);

  EXPECT_EQ(c.DropFileKind, DropFileKind::kPcboardSys);
  EXPECT_EQ(host.checked_location, 50);
  EXPECT_TRUE(c.LocalDisplayOn);
  EXPECT_FALSE(c.PrinterOn);
  EXPECT_FALSE(c.PageBell);
  EXPECT_TRUE(c.CallerAlarm);
  EXPECT_EQ(c.SysopNextFlag, "");
  EXPECT_TRUE(c.ErrorCorrected);
  EXPECT_EQ(c.GraphicsMode, "Y");
  EXPECT_TRUE(c.Color);
  EXPECT_EQ(c.PortRate, "38400");
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.RecordNumber, 2);
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.Password, "SECRET");
  EXPECT_EQ(c.LogonMinute, 600);
  EXPECT_EQ(c.MinutesUsed, 5);
  EXPECT_EQ(c.LogonTime, "10:00");
  EXPECT_EQ(c.TimeAllowed, 60);
  EXPECT_EQ(c.DownloadBytesAllowed, 100 * 1024);
  EXPECT_EQ(c.ConferenceExited, Byte(3));
  EXPECT_EQ(c.UserName, "JOHN DOE");
  EXPECT_EQ(c.MinutesLeft, 45);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.ComPortNumber, 2);

  EXPECT_EQ(c.PcbDatPath, "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(c.UsersFilePath, "C:\\PCB\\USERS");
  EXPECT_TRUE(c.RecordLocking);

  EXPECT_EQ(c.City, "SPRINGFIELD");
  EXPECT_EQ(c.DataPhone, "555-111-2222");
  EXPECT_EQ(c.HomePhone, "555-333-4444");
  EXPECT_EQ(c.LastCallDate, "12-24-95");
  EXPECT_EQ(c.ExpertMode, "Y");
  EXPECT_EQ(c.DefaultProtocol, "Z");
  EXPECT_EQ(c.LastScanDate, "951201");
  EXPECT_EQ(c.SecurityLevel, 50);
  EXPECT_EQ(c.TimesOn, 12);
  EXPECT_EQ(c.PageLength, 23);
  EXPECT_EQ(c.Uploads, 7);
  EXPECT_EQ(c.Downloads, 9);
  EXPECT_EQ(c.Comment, Pad(" A COMMENT", 30));
  EXPECT_EQ(c.ExpirationDate, "960101");

  EXPECT_EQ(c.Held.pcboard_sys, pcboard_sys);
  EXPECT_EQ(c.Held.users_record, users_file.substr(400, 400));
}

TEST_F(PcboardSysTest, SingleBytesAndSwitches) {
  struct Case {
    const char* name;
    Patches sys;
    bool local_display;
    Int node, port;
    std::string graphics;
    bool error_corrected;
  } cases[] = {
      {"blank zero", {{0, " 0"}}, false, 3, 2, "Y", true},
      {"zero blank", {{0, "0 "}}, false, 3, 2, "Y", true},
      {"one", {{0, " 1"}}, false, 3, 2, "Y", true},
      {"node 255, port letter",
       {{111, Byte(255)}, {125, "A"}},
       true,
       255,
       0,
       "Y",
       true},
      {"port zero byte", {{125, Byte(0)}}, true, 3, 0, "Y", true},
      {"lower-case graphics", {{11, "y"}, {9, " 0"}}, true, 3, 2, "N", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteStandardBbs(k.sys);
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
    ReadPcboardSys(c, host);
    EXPECT_EQ(c.LocalDisplayOn, k.local_display);
    EXPECT_EQ(c.NodeNumber, k.node);
    EXPECT_EQ(c.ComPortNumber, k.port);
    EXPECT_EQ(c.GraphicsMode, k.graphics);
    EXPECT_EQ(c.Color, k.graphics == "Y");
    EXPECT_EQ(c.ErrorCorrected, k.error_corrected);
  }
}

TEST_F(PcboardSysTest, SysopFlagAndRecordLockingFromPcbDat) {
  struct Case {
    const char* flag_byte;
    std::string line78, line90;
    std::string flag;
    bool locking;
  } cases[] = {
      {" ", "-1", "-1", "X", true}, {" ", " -1", "0", "X", false},
      {" ", "0", "-1 ", "", false}, {"A", "-1", " -1", "A", false},
      {" ", "", "", "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("flag '" + std::string(k.flag_byte) + "' line 78 '" +
                 k.line78 + "' line 90 '" + k.line90 + "'");
    WriteStandardBbs({{8, k.flag_byte}}, {}, PcbDat(k.line78, k.line90));
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
    ReadPcboardSys(c, host);
    EXPECT_EQ(c.SysopNextFlag, k.flag);
    EXPECT_EQ(c.RecordLocking, k.locking);
  }
}

TEST_F(PcboardSysTest, PcbDatFromTheEnvironmentComesFirst) {
  WriteStandardBbs();
  dir.Write("cfg/MAIN.DAT", PcbDat("0", "0", "C:\\PCB\\USERS"));
  host.environment.Set("PCBDAT", "C:\\CFG\\MAIN.DAT");
  ReadPcboardSys(c, host);
  EXPECT_EQ(c.PcbDatPath, "C:\\CFG\\MAIN.DAT");
  EXPECT_FALSE(c.RecordLocking);
}

// PCBoard's own spelling stays: "0 " for no at offset 4, field 80 as it
// stands, the graphics byte, the download limit.
TEST_F(PcboardSysTest, UnchangedRunWritesEveryByteBack) {
  // The file is longer than its record: the bytes after it stay.
  WriteStandardBbs({{11, "7"}});
  dir.Write("pcb/PCBOARD.SYS", pcboard_sys + "TRAILING");
  ReadPcboardSys(c, host);
  c.MinutesLeftNow = c.MinutesLeft;
  WritePcboardSys(c, host);

  EXPECT_EQ(dir.Read("pcb/PCBOARD.SYS"), pcboard_sys + "TRAILING");
  EXPECT_EQ(dir.Read("pcb/Users"), users_file);
}

TEST_F(PcboardSysTest, DoorChangesLandInTheirFieldsOnly) {
  WriteStandardBbs({}, {}, PcbDat("-1"));
  ReadPcboardSys(c, host);
  ASSERT_EQ(c.SysopNextFlag, "X");
  // The door's own: the sysop's keys, the minutes.
  c.LocalDisplayOn = false;
  c.PrinterOn = true;
  c.MinutesUsed = 17;
  c.MinutesLeftNow = 33;
  c.SecurityLevel = 255;
  // Fields the door does not own go back as read, whatever the record says.
  c.DownloadBytesAllowed = 150000;
  c.GraphicsMode = "N";
  c.PageLength = 0;
  c.Uploads = 70000;
  c.TimesOn = -2;
  c.City = "A CITY NAME LONGER THAN THE FIELD";
  c.HomePhone = "";
  c.LastCallDate = "01-02-96";
  c.Comment = "NEW";
  c.UserName = "SOMEONE ELSE";
  c.NodeNumber = 9;
  c.BaudRate = "LOCAL";
  WritePcboardSys(c, host);

  EXPECT_EQ(
      dir.Read("pcb/PCBOARD.SYS"),
      Patched(
          pcboard_sys,
          {{0, " 0"}, {2, "-1"}, {8, "X"}, {54, Int16(17)}, {109, Int16(33)}}));
  EXPECT_EQ(
      dir.Read("pcb/Users"),
      UsersFile(3, 2,
                Patched(Record(400, UsersRecordFields()), {{107, Byte(255)}})));
}

// Guards the round trip through both date conversions: six blanks become an empty string on
// reading and six blanks again on writing.
TEST_F(PcboardSysTest, BlankDateLastOnStaysBlank) {
  WriteStandardBbs({}, {{87, "      "}});
  ReadPcboardSys(c, host);
  EXPECT_EQ(c.LastCallDate, "");
  c.MinutesLeftNow = c.MinutesLeft;
  WritePcboardSys(c, host);
  EXPECT_EQ(dir.Read("pcb/Users"), users_file);
}

TEST_F(PcboardSysTest, BlankConnectRateEndsSilently) {
  WriteStandardBbs({{18, "     "}});
  const std::optional<ReadFailure> failure = ReadPcboardSys(c, host);
  ASSERT_TRUE(failure);  // the run ends
  EXPECT_EQ(failure->message, "");
}

TEST_F(PcboardSysTest, ShortDropFileShowsItsMessageAndEnds) {
  WriteStandardBbs();
  dir.Write("pcb/PCBOARD.SYS", pcboard_sys.substr(0, 127));
  const std::optional<ReadFailure> failure = ReadPcboardSys(c, host);
  ASSERT_TRUE(failure);  // the run ends
  EXPECT_EQ(failure->message, "Error reading PCBOARD.SYS");
}

// Each fault comes from a later stage than the drop file itself, which is present and valid in
// every case apart from its patched record number.
TEST_F(PcboardSysTest, StartUpFaults) {
  struct Case {
    const char* name;
    int record_number;
    int users_records;  // 0: no users file
    bool pcb_dat;
    int error;
  } cases[] = {
      {"record past the end", 2, 1, true, kBadRecordNumber},
      {"record 0", 0, 3, true, kBadRecordNumber},
      {"negative record", -1, 3, true, kBadRecordNumber},
      {"missing users file", 2, 0, true, kFileNotFound},
      {"missing PCBOARD.DAT", 2, 3, false, kFileNotFound},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new directory for each case, so that a file left by an earlier case cannot stand in for
    // one that should be missing.
    TempDir bbs;
    host.environment.Set("LINTEL_DRIVE_C", bbs.path());
    bbs.Write("pcb/PCBOARD.SYS", Patched(Record(128, PcboardSysFields()),
                                         {{23, Int16(k.record_number)}}));
    if (k.users_records > 0) {
      bbs.Write("pcb/Users", UsersFile(k.users_records, 1,
                                       Record(400, UsersRecordFields())));
    }
    if (k.pcb_dat) bbs.Write("pcb/PCBOARD.DAT", PcbDat());
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
    // FaultOf returns 0 when nothing is thrown, so a read that succeeds fails this check.
    EXPECT_EQ(FaultOf([&] { ReadPcboardSys(c, host); }), k.error);
  }
}

// The file has 799 bytes: one full record and 399 bytes of the second. Record 2 needs 800.
TEST_F(PcboardSysTest, PartialTrailingRecordIsPastTheEnd) {
  WriteStandardBbs();
  dir.Write("pcb/Users", users_file.substr(0, 400 + 399));
  EXPECT_EQ(FaultOf([&] { ReadPcboardSys(c, host); }), kBadRecordNumber);
}

TEST_F(PcboardSysTest, MissingDropFileIsReportedAtItsLocation) {
  c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
  // Caught by hand because FaultOf returns only the error number and the location matters here.
  try {
    ReadPcboardSys(c, host);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 50);
  }
}

TEST_F(PcboardSysTest, ValueThatDoesNotFitLeavesEveryFileUntouched) {
  struct Case {
    const char* name;
    void (*change)(CallerRecord&);
    int error;
  } cases[] = {
      {"security 256", [](CallerRecord& r) { r.SecurityLevel = 256; },
       kIllegalFunctionCall},
      {"negative security", [](CallerRecord& r) { r.SecurityLevel = -1; },
       kIllegalFunctionCall},
      {"minutes left 40000", [](CallerRecord& r) { r.MinutesLeftNow = 40000; },
       kOverflow},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteStandardBbs();
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
    ReadPcboardSys(c, host);
    k.change(c);
    EXPECT_EQ(FaultOf([&] { WritePcboardSys(c, host); }), k.error);
    EXPECT_EQ(dir.Read("pcb/PCBOARD.SYS"), pcboard_sys);
    EXPECT_EQ(dir.Read("pcb/Users"), users_file);
  }
}

// Spoils one file between reading and writing. In the second case the users file is intact and
// comes first in the list, so it stays unchanged only if every file is opened and checked before
// the first write.
TEST_F(PcboardSysTest, FileGoneAtExitStopsTheWriteBackBeforeAnyWrite) {
  struct Case {
    const char* name;
    void (*spoil)(const TempDir&, const std::string& users_file);
    int error;
  } cases[] = {
      {"users file shrank",
       [](const TempDir& d, const std::string& users) {
         // Leaves record 1 only, while the caller is at record 2.
         d.Write("pcb/Users", users.substr(0, 400));
       },
       kBadRecordNumber},
      {"PCBOARD.SYS removed",
       [](const TempDir& d, const std::string&) {
         std::remove((d / "pcb/PCBOARD.SYS").c_str());
       },
       kFileNotFound},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteStandardBbs();
    c = CallerRecord();
    c.DropFilePath = "C:\\PCB\\PCBOARD.SYS";
    ReadPcboardSys(c, host);
    k.spoil(dir, users_file);
    // Taken after the damage, so the checks compare with what the write-back found, not with the
    // original BBS.
    const std::string users_before = dir.Read("pcb/Users");
    const std::string sys_before = dir.Read("pcb/PCBOARD.SYS");
    // Real changes, so that a write to either file would show.
    c.MinutesLeftNow = 1;
    c.City = "CHANGED";
    EXPECT_EQ(FaultOf([&] { WritePcboardSys(c, host); }), k.error);
    EXPECT_EQ(dir.Read("pcb/Users"), users_before);
    EXPECT_EQ(dir.Read("pcb/PCBOARD.SYS"), sys_before);
  }
}

}  // namespace
}  // namespace qorvetta
