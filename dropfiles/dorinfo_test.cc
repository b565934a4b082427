#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

class DorinfoTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines, const std::string& name = "DORINFO3.DEF") {
    c_ = CallerRecord();
    Place(name, lines);
    ReadDorinfo(c_, host_);
    name_ = name;
  }
  Lines WriteBack() {
    WriteDorinfo(c_, host_);
    return Written(name_);
  }
  // The name given to the last Read, which WriteBack needs to find the file again.
  std::string name_;
};

TEST_F(DorinfoTest, LinesAndDefaultsFillTheRecord) {
  Read(kDorinfo);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kDorinfoDef);
  EXPECT_EQ(host_.checked_location, 40);
  EXPECT_EQ(c_.DropBbsName, "THE QORVETTA BBS");
  EXPECT_EQ(c_.DropSysopFirstName, "PAT");
  EXPECT_EQ(c_.DropSysopLastName, "SYSOP");
  EXPECT_EQ(c_.ComPort, "COM1");
  EXPECT_EQ(c_.ComPortNumber, 1);
  EXPECT_FALSE(c_.LocalMode);
  EXPECT_EQ(c_.BaudRate, "2400");
  EXPECT_EQ(c_.PortRate, "2400");
  EXPECT_EQ(c_.FirstName, "JOHN");
  EXPECT_EQ(c_.LastName, "PUBLIC");
  EXPECT_EQ(c_.UserName, "JOHN PUBLIC");
  EXPECT_EQ(c_.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c_.GraphicsMode, "1");
  EXPECT_EQ(c_.SecurityLevel, 50);
  EXPECT_EQ(c_.StartSecurityLevel, 50);
  EXPECT_EQ(c_.MinutesLeft, 45);
  EXPECT_EQ(c_.NodeNumber, 3);
  EXPECT_TRUE(c_.LocalDisplayOn);
  EXPECT_EQ(c_.LogonTime, "14:05");
  EXPECT_EQ(c_.LogonMinute, 845);
  EXPECT_EQ(c_.TimesOn, 1);
  EXPECT_EQ(c_.LastCallDate, "01-01-80");
}

// A number the door changes goes back with BASIC's blank before one of 0 or
// more; one it left alone, as read.
TEST_F(DorinfoTest, NumbersKeepTheirSignPosition) {
  struct Case {
    std::string line11;
    Long security_now;
    Int minutes_left_now;
    std::string written11;
    std::string written12;
  } cases[] = {{"50", 50, 45, "50", " 45"},
               {"50", 51, 0, " 51", " 0"},
               {"-5", -5, -3, "-5", "-3"},
               {" 0", -1, 1000, "-1", " 1000"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line11);
    Read(WithLine(kDorinfo, 11, k.line11));
    c_.SecurityLevel = k.security_now;
    c_.MinutesLeftNow = k.minutes_left_now;
    Lines written = WriteBack();
    EXPECT_EQ(written[10], k.written11);
    EXPECT_EQ(written[11], k.written12);
  }
}

TEST_F(DorinfoTest, PortOutsideOneToFifteenIsLocalAndGoesBackAsRead) {
  // COM0 and COM16 lie on either side of the valid ports 1 to 15, and LOCAL holds no port number.
  for (std::string line4 : {"COM0", "COM16", "LOCAL"}) {
    SCOPED_TRACE(line4);
    Read(WithLine(kDorinfo, 4, line4), "DORINFO1.DEF");
    EXPECT_TRUE(c_.LocalMode);
    EXPECT_EQ(c_.BaudRate, "LOCAL");
    EXPECT_EQ(c_.PortRate, "LOCAL");
    EXPECT_EQ(c_.ComPortNumber, 0);
    EXPECT_EQ(c_.NodeNumber, 1);
    c_.MinutesLeftNow = 45;
    EXPECT_EQ(WriteBack(), WithLine(kDorinfo, 4, line4));
  }
}

TEST_F(DorinfoTest, NodeComesFromTheFileName) {
  // The node is the eighth character of the twelve-character name, so DORINFO9.DEF gives 9. A
  // letter there, or a 0, gives node 1.
  struct Case {
    std::string name;
    Int node;
  } cases[] = {{"DORINFO1.DEF", 1},
               {"DORINFO9.DEF", 9},
               {"DORINFOA.DEF", 1},
               {"DORINFO0.DEF", 1},
               {"dorinfo7.def", 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Read(kDorinfo, k.name);
    EXPECT_EQ(c_.NodeNumber, k.node);
  }
}

TEST_F(DorinfoTest, GraphicsZeroAloneMeansNoColour) {
  struct Case {
    std::string line10;
    bool color;
  } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line10);
    Read(WithLine(kDorinfo, 10, k.line10));
    EXPECT_EQ(c_.Color, k.color);
  }
}

TEST_F(DorinfoTest, RateLineWithoutBlankLeavesBaudRateUnset) {
  Read(WithLine(kDorinfo, 5, "2400"));
  EXPECT_EQ(c_.BaudRate, "");
  EXPECT_EQ(c_.PortRate, "");
  EXPECT_FALSE(c_.LocalMode);
}

TEST_F(DorinfoTest, LastLineComesBackWhenTheFileHadIt) {
  // 12 lines is the least the writer puts out, and a thirteenth comes back even when it is empty,
  // because the count follows the file that was read.
  for (const Lines& lines :
       {FirstLines(kDorinfo, 12), WithLine(kDorinfo, 13, "")}) {
    SCOPED_TRACE(lines.size());
    Read(lines);
    c_.MinutesLeftNow = 45;
    EXPECT_EQ(WriteBack(), lines);
  }
}

TEST_F(DorinfoTest, ShortPortLineIsIllegalFunctionCall) {
  Place("DORINFO1.DEF", FirstLines(kDorinfo, 3));  // line 4 missing
  try {
    ReadDorinfo(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kIllegalFunctionCall);
  }
}

TEST_F(DorinfoTest, MissingFileFaultsAtLocation40) {
  c_.DropFilePath = dir_ / "DORINFO1.DEF";
  try {
    ReadDorinfo(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 40);
  }
}

}  // namespace
}  // namespace qorvetta
