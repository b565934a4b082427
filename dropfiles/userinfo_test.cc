/*
 * Checks USERINFO.DAT as a layer over DOOR.SYS: both files are read into one record, and the
 * fields must come from the right one. The write test then checks that a short USERINFO.DAT goes
 * back at its full line count.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// The DOOR.SYS that comes with USERINFO.DAT.
const Lines kDoorSys = {
    "COM2:",
    "2400",
    "8",
    "3",
    "2400",
    "Y",
    "N",
    "N",
    "N",
    "J PUBLIC",
    "SPRINGFIELD, IL",
    "217-555-0100",
    "",
    "SECRET",
    "110",
    "42",
    "12-01-95",
    "3600",
    "90",
    "GR",
};

class UserinfoTest : public TextDropFileTest {
 protected:
  // What DoorStart does: DOOR.SYS beside USERINFO.DAT first, then USERINFO.
  void Read(const Lines& userinfo) {
    c_ = CallerRecord();
    Place("DOOR.SYS", kDoorSys);
    ReadDoorSys(c_, host_);
    // Place moves DropFilePath from DOOR.SYS to USERINFO.DAT, so each file must be placed just
    // before its own reader runs. Swapping the readers would let DOOR.SYS overwrite the newer
    // fields.
    Place("USERINFO.DAT", userinfo);
    ReadUserinfo(c_, host_);
  }
};

TEST_F(UserinfoTest, ReplacesTheFieldsItCarriesAndKeepsDoorSys) {
  Read(kUserinfo);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kUserinfoDat);
  EXPECT_EQ(host_.checked_location, 75);
  EXPECT_EQ(c_.UserName, "JOHN Q PUBLIC");
  EXPECT_EQ(c_.BaudRate, "14400");
  EXPECT_EQ(c_.AnsiCapable, "Y");
  EXPECT_TRUE(c_.ErrorCorrected);
  EXPECT_EQ(c_.LogonTime, "13:45");
  // 13:45 is 13 * 60 + 45 = 825.
  EXPECT_EQ(c_.LogonMinute, 825);
  EXPECT_EQ(c_.MinutesLeft, 60);
  EXPECT_EQ(c_.Alias, "JQP");
  EXPECT_EQ(c_.LastScanDate, "11-30-95");
  // From DOOR.SYS.
  EXPECT_EQ(c_.ComPortNumber, 2);
  EXPECT_EQ(c_.NodeNumber, 3);
  EXPECT_EQ(c_.SecurityLevel, 110);
  // USERINFO.DAT has no security level, so the starting level is copied from the 110 that DOOR.SYS
  // gave.
  EXPECT_EQ(c_.StartSecurityLevel, 110);
  EXPECT_EQ(c_.City, "SPRINGFIELD, IL");
  EXPECT_TRUE(c_.LocalDisplayOn);
  EXPECT_TRUE(c_.Color);
}

TEST_F(UserinfoTest, ShortFileIsWrittenBackWithAllNineteenLines) {
  Read(FirstLines(kUserinfo, 8));
  EXPECT_EQ(c_.Alias, "");
  c_.MinutesLeftNow = 60;
  WriteUserinfo(c_, host_);
  Lines expected = FirstLines(kUserinfo, 8);
  // Eight lines as read plus eleven empty ones, each with its own line end.
  expected.resize(19);
  EXPECT_EQ(Written("USERINFO.DAT"), expected);
}

TEST_F(UserinfoTest, MissingFileFaultsAtLocation75) {
  c_.DropFilePath = dir_ / "USERINFO.DAT";
  try {
    ReadUserinfo(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 75);
  }
}

}  // namespace
}  // namespace qorvetta
