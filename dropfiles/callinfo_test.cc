/*
 * Runs the CALLINFO.BBS reader and writer against files placed by the shared fixture. Most tests
 * swap one line of a sample file or shorten it, read it into a fresh record and inspect the fields
 * that depend on it. Round trips then write the record back and compare lines, which shows that
 * text the door does not own survives. Failure cases call the reader directly and examine the
 * fault it throws.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

class CallinfoTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines) {
    // Starting afresh matters in loops: ReadCallinfo's own assignments to LocalMode and
    // ErrorCorrected set them to true but never back to false, so one case could leak into the
    // next.
    c_ = CallerRecord();
    Place("CALLINFO.BBS", lines);
    ReadCallinfo(c_, host_);
  }
  Lines WriteBack() {
    WriteCallinfo(c_, host_);
    return Written("CALLINFO.BBS");
  }
};

TEST_F(CallinfoTest, LinesFillTheRecord) {
  Read(kCallinfo);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kCallinfoBbs);
  EXPECT_EQ(host_.checked_location, 20);
  EXPECT_EQ(c_.UserName, "JOHN PUBLIC");
  EXPECT_EQ(c_.BaudRate, "9600");
  EXPECT_EQ(c_.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c_.SecurityLevel, 110);
  EXPECT_EQ(c_.StartSecurityLevel, 110);
  EXPECT_EQ(c_.MinutesLeft, 60);
  EXPECT_EQ(c_.GraphicsMode, "COLOR");
  EXPECT_TRUE(c_.Color);
  EXPECT_EQ(c_.Password, "SECRET");
  EXPECT_EQ(c_.RecordNumber, 17);
  EXPECT_EQ(c_.MinutesUsed, 12);
  EXPECT_EQ(c_.LogonTime, "13:45");
  // 13:45 is 13 * 60 + 45 = 825 minutes after midnight.
  EXPECT_EQ(c_.LogonMinute, 825);
  EXPECT_EQ(c_.Conferences, "1,2");
  EXPECT_EQ(c_.FilesToday, 3);
  EXPECT_EQ(c_.MaxDailyDownloadK, 5000);
  EXPECT_EQ(c_.DailyDownloadK, 100);
  EXPECT_EQ(c_.HomePhone, "217-555-0100");
  EXPECT_EQ(c_.LastCallDate, "03-15-96");
  EXPECT_EQ(c_.ExpertMode, "N");
  EXPECT_EQ(c_.DefaultProtocol, "Z");
  EXPECT_EQ(c_.LastScanDate, "03-01-96");
  EXPECT_EQ(c_.TimesOn, 42);
  EXPECT_EQ(c_.PageLength, 24);
  EXPECT_EQ(c_.Uploads, 5);
  EXPECT_EQ(c_.Downloads, 9);
  EXPECT_EQ(c_.ComPort, "COM2:");
  EXPECT_EQ(c_.ComPortNumber, 2);
  EXPECT_EQ(c_.BirthDate, "01-02-70");
  EXPECT_EQ(c_.PortRate, "38400");
  EXPECT_TRUE(c_.ErrorCorrected);
  EXPECT_EQ(c_.NodeNumber, 2);
  EXPECT_TRUE(c_.LocalDisplayOn);
  EXPECT_FALSE(c_.LocalMode);
}

TEST_F(CallinfoTest, SpeedCodesGoBothWays) {
  struct Case {
    std::string line2;
    std::string baud_rate;
    bool local_mode;
  } cases[] = {{"0", "2400", false},  {"1", "300", false},
               {"2", "1200", false},  {"3", "9600", false},
               {"4", "19200", false}, {"5", "LOCAL", true},
               {"7", "7", false},     {"14400", "14400", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line2);
    Read(WithLine(kCallinfo, 2, k.line2));
    EXPECT_EQ(c_.BaudRate, k.baud_rate);
    EXPECT_EQ(c_.LocalMode, k.local_mode);
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[1], k.line2);
  }
}

TEST_F(CallinfoTest, OnlyUpperCaseColorGivesColour) {
  Read(WithLine(kCallinfo, 6, "Color"));
  EXPECT_FALSE(c_.Color);
  EXPECT_EQ(c_.GraphicsMode, "Color");
}

TEST_F(CallinfoTest, LocalMarkerAndBadPortMakeTheCallLocal) {
  struct Case {
    int line;
    std::string text;
    Int port_number;
  } cases[] = {
      {28, "LOCAL", 2}, {28, "local", 2}, {29, "COM0:", 0}, {29, "COM16:", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Read(WithLine(kCallinfo, k.line, k.text));
    EXPECT_EQ(c_.BaudRate, "LOCAL");
    EXPECT_TRUE(c_.LocalMode);
    EXPECT_EQ(c_.ComPortNumber, k.port_number);
  }
}

TEST_F(CallinfoTest, ThirtyLineFileGivesNodeOneAndComesBackWhole) {
  Read(FirstLines(kCallinfo, 30));
  EXPECT_EQ(c_.NodeNumber, 1);
  EXPECT_EQ(c_.PortRate, "");
  EXPECT_FALSE(c_.ErrorCorrected);
  c_.MinutesLeftNow = 60;
  Lines expected = FirstLines(kCallinfo, 30);
  // The writer fills the file up to 36 lines, so six empty ones are expected after the original
  // thirty.
  expected.resize(36);
  Lines written = WriteBack();
  ASSERT_EQ(written.size(), 36u);
  EXPECT_EQ(written, expected);
}

TEST_F(CallinfoTest, NodeLineBelowOneBecomesOne) {
  Read(WithLine(kCallinfo, 35, "0"));
  EXPECT_EQ(c_.NodeNumber, 1);
  Read(WithLine(kCallinfo, 35, "12"));
  EXPECT_EQ(c_.NodeNumber, 12);
}

TEST_F(CallinfoTest, ShortPortLineIsIllegalFunctionCall) {
  for (const Lines& lines :
       {WithLine(kCallinfo, 29, "C2"), FirstLines(kCallinfo, 20)}) {
    Place("CALLINFO.BBS", lines);
    try {
      ReadCallinfo(c_, host_);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kIllegalFunctionCall);
    }
  }
}

TEST_F(CallinfoTest, MissingFileFaultsAtLocation20) {
  // No file is placed here, so the path names one that does not exist and the fault must carry the
  // location of this format.
  c_.DropFilePath = dir_ / "CALLINFO.BBS";
  try {
    ReadCallinfo(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 20);
  }
}

}  // namespace
}  // namespace qorvetta
