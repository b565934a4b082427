#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// Read has to run before WriteBack, which writes the record over the file that Read placed and
// then loads that file again.
class SfdoorsTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines) {
    // Starting afresh matters in the loops: the reader sets Ansi and Color only for TRUE, so a -1
    // left by one case would spoil the next. The reset comes before Place because Place stores the
    // path in the record.
    c_ = CallerRecord();
    Place("SFDOORS.DAT", lines);
    ReadSfdoors(c_, host_);
  }
  Lines WriteBack() {
    WriteSfdoors(c_, host_);
    return Written("SFDOORS.DAT");
  }
};

TEST_F(SfdoorsTest, LinesAndDefaultsFillTheRecord) {
  Read(kSfdoors);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kSfdoorsDat);
  EXPECT_EQ(host_.checked_location, 120);
  EXPECT_EQ(c_.RecordNumber, 17);
  EXPECT_EQ(c_.UserName, "JOHN PUBLIC");
  EXPECT_EQ(c_.Password, "SECRET");
  EXPECT_EQ(c_.FirstName, "JOHN");
  EXPECT_EQ(c_.BaudRate, "14400");
  EXPECT_EQ(c_.ComPortNumber, 2);
  EXPECT_EQ(c_.MinutesLeft, 60);
  EXPECT_TRUE(c_.Ansi);
  EXPECT_TRUE(c_.Color);
  EXPECT_EQ(c_.SecurityLevel, 110);
  EXPECT_EQ(c_.StartSecurityLevel, 110);
  EXPECT_EQ(c_.Uploads, 5);
  EXPECT_EQ(c_.Downloads, 9);
  EXPECT_EQ(c_.TimeAllowed, 90);
  EXPECT_EQ(c_.LogonTime, "13:45");
  EXPECT_EQ(c_.LogonMinute, 845);  // the reader's own minute
  EXPECT_TRUE(c_.ErrorCorrected);
  EXPECT_EQ(c_.NodeNumber, 3);
  EXPECT_EQ(c_.FilesToday, 4);
  EXPECT_EQ(c_.MaxDailyDownloadK, 5000);
  EXPECT_EQ(c_.DailyDownloadK, 100);
  EXPECT_EQ(c_.UploadK, 250);
  EXPECT_EQ(c_.DownloadK, 1250);
  EXPECT_EQ(c_.HomePhone, "217-555-0100");
  EXPECT_EQ(c_.City, "SPRINGFIELD, IL");
  EXPECT_TRUE(c_.LocalDisplayOn);
  EXPECT_EQ(c_.LastCallDate, "12-22-26");
  EXPECT_EQ(c_.TimesOn, 1);
}

TEST_F(SfdoorsTest, RateZeroIsLocalAndGoesBackAsRead) {
  for (std::string line5 : {"0", "", "LOCAL"}) {
    SCOPED_TRACE(line5);
    Read(WithLine(kSfdoors, 5, line5));
    EXPECT_EQ(c_.BaudRate, "LOCAL");
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[4], line5);
  }
}

TEST_F(SfdoorsTest, LogonSecondsGiveHoursAndMinutesWithoutLeadingZeros) {
  struct Case {
    std::string seconds;
    // For 86399 the hours are 23 and the 3599 seconds left over give 59 minutes; the last 59
    // seconds are dropped.
    std::string logon_time;
  } cases[] = {
      {"3725", "1:2"}, {"0", "0:0"}, {"86399", "23:59"}, {"36000", "10:0"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    Read(WithLine(kSfdoors, 15, k.seconds));
    EXPECT_EQ(c_.LogonTime, k.logon_time);
    EXPECT_EQ(c_.LogonMinute, 845);
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[14], k.seconds);
  }
}

TEST_F(SfdoorsTest, AnsiLineInAnyCaseGoesBackAsRead) {
  struct Case {
    std::string line10;
    bool ansi;
  } cases[] = {{"true", true}, {"True", true}, {"FALSE", false}, {"", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line10);
    Read(WithLine(kSfdoors, 10, k.line10));
    EXPECT_EQ(c_.Ansi, k.ansi);
    EXPECT_EQ(c_.Color, k.ansi);
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[9], k.line10);
  }
}

TEST_F(SfdoorsTest, ErrorCorrectionIsTrueInAnyCase) {
  Read(WithLine(kSfdoors, 21, "true"));
  EXPECT_TRUE(c_.ErrorCorrected);
  Read(WithLine(kSfdoors, 21, "no"));
  EXPECT_FALSE(c_.ErrorCorrected);
}

TEST_F(SfdoorsTest, Line16GoesBackExactlyAsRead) {
  for (std::string line16 : {"2", "120", "7 minutes", ""}) {
    SCOPED_TRACE(line16);
    Read(WithLine(kSfdoors, 16, line16));
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[15], line16);
  }
}

TEST_F(SfdoorsTest, ShortFileComesBackWithoutTheEmptyLastLine) {
  Read(FirstLines(kSfdoors, 30));
  c_.MinutesLeftNow = 60;
  Lines expected = FirstLines(kSfdoors, 30);
  expected.push_back("");
  expected.push_back("");
  EXPECT_EQ(WriteBack(), expected);
}

TEST_F(SfdoorsTest, MissingFileFaultsAtLocation120) {
  // The path is set but no file is placed, so opening it must fail. ADD_FAILURE catches a reader
  // that returns normally.
  c_.DropFilePath = dir_ / "SFDOORS.DAT";
  try {
    ReadSfdoors(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 120);
  }
}

}  // namespace
}  // namespace qorvetta
