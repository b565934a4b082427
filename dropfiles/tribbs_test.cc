/*
 * Checks the TRIBBS.SYS reader and writer against real files in a temporary directory. Each test
 * changes a few lines of one sample, reads it into a fresh record and looks at the fields, and
 * some then write the record back and compare the lines. The writer works on the file and record
 * left by the read, so a read has to come first.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// Text lines keep the blanks TriBBS wrote around them.
const Lines kTribbs = {
    "17",
    "JOHN PUBLIC  ",
    "SECRET ",
    "110",
    "N",
    "Y",
    "60",
    "217-555-0100 ",
    " SPRINGFIELD, IL",
    "01/02/70",
    "3",
    "2",
    "14400",
    "38400",
    "  held line ",
    "Y",
    "The Qorvetta BBS ",
    "PAT SYSOP",
};

// Keeps the read and the write on the same record, host and file, so WriteBack sees what the last
// Read left.
class TribbsTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines) {
    // The record starts afresh so that loops over cases carry nothing over. The CONFIG names stand
    // for values set before the read and show which sysop fields the reader leaves alone.
    c_ = CallerRecord();
    c_.SysopFirstName = "CONFIG";
    c_.SysopLastName = "NAME";
    c_.SysopName = "CONFIG NAME";
    Place("TRIBBS.SYS", lines);
    ReadTribbs(c_, host_);
  }
  Lines WriteBack() {
    WriteTribbs(c_, host_);
    return Written("TRIBBS.SYS");
  }
};

TEST_F(TribbsTest, LinesAndDefaultsFillTheRecord) {
  Read(kTribbs);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kTribbsSys);
  EXPECT_EQ(host_.checked_location, 73);
  EXPECT_EQ(c_.RecordNumber, 17);
  EXPECT_EQ(c_.UserName, "JOHN PUBLIC  ");
  EXPECT_EQ(c_.FirstName, "JOHN");
  EXPECT_EQ(c_.Password, "SECRET ");
  EXPECT_EQ(c_.SecurityLevel, 110);
  EXPECT_EQ(c_.StartSecurityLevel, 110);
  EXPECT_EQ(c_.ExpertMode, "N");
  EXPECT_TRUE(c_.Ansi);
  EXPECT_EQ(c_.MinutesLeft, 60);
  EXPECT_EQ(c_.HomePhone, "217-555-0100 ");
  EXPECT_EQ(c_.City, " SPRINGFIELD, IL");
  EXPECT_EQ(c_.BirthDate, "01/02/70");
  EXPECT_EQ(c_.NodeNumber, 3);
  EXPECT_EQ(c_.ComPortNumber, 2);
  EXPECT_EQ(c_.BaudRate, "14400");
  EXPECT_EQ(c_.PortRate, "38400");
  EXPECT_TRUE(c_.ErrorCorrected);
  EXPECT_EQ(c_.DropBbsName, "The Qorvetta BBS ");
  EXPECT_EQ(c_.SysopName, "PAT SYSOP");
  EXPECT_EQ(c_.SysopFirstName, "PAT");
  EXPECT_EQ(c_.SysopLastName, "SYSOP");
  EXPECT_TRUE(c_.LocalDisplayOn);
  EXPECT_EQ(c_.LogonTime, "14:05");
  // 14:05 is 14 * 60 + 5 = 845 minutes after midnight.
  EXPECT_EQ(c_.LogonMinute, 845);
  EXPECT_EQ(c_.TimesOn, 1);
  EXPECT_EQ(c_.LastCallDate, "01-01-80");
  EXPECT_FALSE(c_.Color);  // the door program decides colour for this kind
}

TEST_F(TribbsTest, ZeroRatesAreLocalAndGoBackAsZero) {
  Lines local = WithLine(WithLine(kTribbs, 13, "0"), 14, "0");
  Read(local);
  EXPECT_EQ(c_.BaudRate, "LOCAL");
  EXPECT_EQ(c_.PortRate, "LOCAL");
  c_.MinutesLeftNow = 60;
  EXPECT_EQ(WriteBack(), local);
}

TEST_F(TribbsTest, ZeroPortRateTakesTheConnectRate) {
  Read(WithLine(kTribbs, 14, "0"));
  EXPECT_EQ(c_.BaudRate, "14400");
  EXPECT_EQ(c_.PortRate, "14400");
}

// SysopName is replaced in every case, even by an empty line, but its two parts change only when
// the trimmed name holds a blank.
TEST_F(TribbsTest, SysopNameSplitsOnlyWhenItHasABlank) {
  struct Case {
    std::string line18;
    std::string name;
    std::string first;
    std::string last;
  } cases[] = {
      {"PAT", "PAT", "CONFIG", "NAME"},
      {"  PAT Q SYSOP ", "PAT Q SYSOP", "PAT", "Q SYSOP"},
      {"", "", "CONFIG", "NAME"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line18);
    Read(WithLine(kTribbs, 18, k.line18));
    EXPECT_EQ(c_.SysopName, k.name);
    EXPECT_EQ(c_.SysopFirstName, k.first);
    EXPECT_EQ(c_.SysopLastName, k.last);
  }
}

// The flag is true only for a capital Y once blanks are trimmed, yet the line goes back with its
// blanks.
TEST_F(TribbsTest, FlagLinesAreComparedTrimmedAndGoBackAsRead) {
  struct Case {
    std::string line;
    bool flag;
  } cases[] = {{" Y ", true}, {"y", false}, {"N", false}, {"", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    Read(WithLine(WithLine(kTribbs, 6, k.line), 16, k.line));
    EXPECT_EQ(c_.Ansi, k.flag);
    EXPECT_EQ(c_.ErrorCorrected, k.flag);
    c_.MinutesLeftNow = 60;
    c_.Ansi = true;  // the door's own screens are ANSI
    Lines written = WriteBack();
    EXPECT_EQ(written[5], k.line);
    EXPECT_EQ(written[15], k.line);
  }
}

TEST_F(TribbsTest, OneWordUserNameLeavesFirstNameEmpty) {
  Read(WithLine(kTribbs, 2, "JOHN"));
  EXPECT_EQ(c_.FirstName, "");
}

// No file is placed, so the path has to be set by hand. A read that returns without throwing also
// fails the test.
TEST_F(TribbsTest, MissingFileFaultsAtLocation73) {
  c_.DropFilePath = dir_ / "TRIBBS.SYS";
  try {
    ReadTribbs(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 73);
  }
}

}  // namespace
}  // namespace qorvetta
