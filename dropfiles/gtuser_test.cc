/*
 * Runs ReadGtuser over one-line GTUSER.BBS files and compares the caller record it fills, or the
 * Fault it throws. The good lines go through Read, which starts from a fresh record; the fault
 * tests call the reader directly so that they can catch what it throws. Minutes left depend on the
 * host's clock, so a case with its own time sets that before reading.
 */
#include <gtest/gtest.h>

#include <limits>

#include "dropfiles/drop_files.h"
#include "platform/fault.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// Security letter, first and last name, an ignored field, the rate, the
// terminal, the last call, minutes left and the limit, the logon time. The
// test clock stands at 14:05.
const std::string kGtuser =
    "B JOHN PUBLIC X 38400,14400 ANSI 12-01-95 60 45 13:55";

class GtuserTest : public TextDropFileTest {
 protected:
  // The reader only ever turns LocalMode and Color on, and sets PortRate only for a rate with a
  // comma, so without a fresh record one case's values would show up in the next.
  void Read(const std::string& line) {
    c_ = CallerRecord();
    Place("GTUSER.BBS", {line});
    ReadGtuser(c_, host_);
  }
};

TEST_F(GtuserTest, FieldsFillTheRecord) {
  Read(kGtuser);
  EXPECT_EQ(c_.DropFileKind, DropFileKind::kGtuserBbs);
  EXPECT_EQ(host_.checked_location, 45);
  // 'B' is character 66, and capitals give 117 less the character: 51.
  EXPECT_EQ(c_.SecurityLevel, 51);
  EXPECT_EQ(c_.StartSecurityLevel, 51);
  EXPECT_EQ(c_.FirstName, "JOHN");
  EXPECT_EQ(c_.LastName, "PUBLIC");
  EXPECT_EQ(c_.UserName, "JOHN PUBLIC");
  EXPECT_EQ(c_.PortRate, "38400");
  EXPECT_EQ(c_.BaudRate, "14400");
  EXPECT_FALSE(c_.LocalMode);
  EXPECT_TRUE(c_.Color);
  EXPECT_EQ(c_.LastCallDate, "12-01-95");
  EXPECT_EQ(c_.LogonTime, "13:55");
  // 13 * 60 + 55.
  EXPECT_EQ(c_.LogonMinute, 835);
  EXPECT_EQ(c_.MinutesLeft, 35);  // the limit of 45, less 10 minutes on
  EXPECT_TRUE(c_.LocalDisplayOn);
}

TEST_F(GtuserTest, FirstCharacterGivesTheSecurityLevel) {
  // The three ranges join without a gap: digits give 62 down to 53, capitals 52 to 27, small
  // letters 26 to 1. Any other character gives 63.
  struct Case {
    char letter;
    Long level;
  } cases[] = {{'0', 62}, {'9', 53}, {'A', 52}, {'B', 51},   {'Z', 27},
               {'a', 26}, {'z', 1},  {'#', 63}, {'\x80', 63}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.letter);
    Read(std::string(1, k.letter) + kGtuser.substr(1));
    EXPECT_EQ(c_.SecurityLevel, k.level);
  }
}

TEST_F(GtuserTest, MinutesLeftIsTheSmallerOfTwoLessTheTimeSinceLogon) {
  // The last case crosses midnight: 23:55 is minute 1435 and 00:05 is minute 5, which must count
  // as 10 minutes on, so 60 becomes 50.
  struct Case {
    std::string fields;  // minutes left, limit, logon
    LocalTime now;
    Int minutes_left;
  } cases[] = {
      {"60 45 13:55", {2026, 12, 22, 14, 5, 9}, 35},
      {"30 45 13:55", {2026, 12, 22, 14, 5, 9}, 20},
      {"30 45 14:05", {2026, 12, 22, 14, 5, 9}, 30},
      // A call that began before midnight.
      {"60 90 23:55", {2026, 12, 23, 0, 5, 0}, 50},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fields);
    host_.now = k.now;
    Read("B JOHN PUBLIC X 2400 ANSI 12-01-95 " + k.fields);
    EXPECT_EQ(c_.MinutesLeft, k.minutes_left);
  }
}

TEST_F(GtuserTest, RateAndTerminalFields) {
  // The comma is split first and LOCAL looked for afterwards in the whole field, so "38400,LOCAL"
  // keeps its port rate. The terminal must be exactly "ANSI": "ansi" gives no color.
  struct Case {
    std::string rate;
    std::string terminal;
    std::string baud_rate;
    std::string port_rate;
    bool local_mode;
    bool color;
  } cases[] = {
      {"9600", "ANSI", "9600", "", false, true},
      {"LOCAL", "ASCII", "LOCAL", "", true, false},
      {"38400,LOCAL", "ansi", "LOCAL", "38400", true, false},
      {",2400", "ANSI", "2400", "", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate);
    Read("B JOHN PUBLIC X " + k.rate + " " + k.terminal +
         " 12-01-95 60 45 13:55");
    EXPECT_EQ(c_.BaudRate, k.baud_rate);
    EXPECT_EQ(c_.PortRate, k.port_rate);
    EXPECT_EQ(c_.LocalMode, k.local_mode);
    EXPECT_EQ(c_.Color, k.color);
  }
}

TEST_F(GtuserTest, SemicolonAsLastNameIsABlank) {
  Read("B JOHN ; X 2400 ANSI 12-01-95 60 45 13:55");
  EXPECT_EQ(c_.LastName, " ");
  // Two blanks at the end: the one that joins the names and the last name itself.
  EXPECT_EQ(c_.UserName, "JOHN  ");
}

// A search from one past would stop at the second blank, leaving the date empty and moving every
// later field along by one.
TEST_F(GtuserTest, LastCallFieldMayStartWithAnExtraBlank) {
  // The blank that ends field 6 is searched from two past its opening blank.
  Read("B JOHN PUBLIC X 2400 ANSI  12-01-95 60 45 13:55");
  EXPECT_EQ(c_.LastCallDate, "12-01-95");
  EXPECT_EQ(c_.MinutesLeft, 35);
}

TEST_F(GtuserTest, SurroundingBlanksAreTrimmedFirst) {
  // The level comes from the line's first character and the logon time from its last five, so a
  // blank left at either end would spoil them.
  Read("   " + kGtuser + "  ");
  EXPECT_EQ(c_.SecurityLevel, 51);
  EXPECT_EQ(c_.LogonTime, "13:55");
  EXPECT_EQ(c_.MinutesLeft, 35);
}

TEST_F(GtuserTest, TooFewFieldsIsAFaultNeverACrash) {
  // Nine blanks must be found after trimming. The last line has nine, but the search for the
  // seventh skips the second of the pair after ANSI, so the ninth is missing.
  for (std::string line : {
           "",
           "B",
           "B ",
           "B JOHN PUBLIC",
           "B JOHN PUBLIC X 2400 ANSI 12-01-95 60 45",
           "B JOHN PUBLIC X 2400 ANSI 1",
           "B JOHN PUBLIC X 2400 ANSI  ",
           "B J P X 2400 ANSI  60 45 13:55",
       }) {
    SCOPED_TRACE(line);
    Place("GTUSER.BBS", {line});
    try {
      ReadGtuser(c_, host_);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kIllegalFunctionCall);
    }
  }
}

TEST_F(GtuserTest, MissingFileFaultsAtLocation45) {
  // The path is set by hand and no file is placed there.
  c_.DropFilePath = dir_ / "GTUSER.BBS";
  try {
    ReadGtuser(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 45);
  }
}

}  // namespace
}  // namespace qorvetta

namespace qorvetta {
namespace {

// Minutes beyond any integer, or a logon time that is no time, give minutes
// left held to the field's range instead of overflowing.
TEST_F(GtuserTest, OutOfRangeMinutesAreHeldToTheFieldsRange) {
  // The minutes are held to the maximum before the subtraction, and the result is held again after
  // it. 99:99 is not refused: it counts as minute 6039.
  Read("A JOHN DOE X 2400 ANSI 12/01/95 1E29 1E29 99:99");
  EXPECT_EQ(c_.MinutesLeft, std::numeric_limits<Int>::max());
  // The smaller number is already held to the minimum, so taking off the 20 minutes since 13:45
  // would fall below the range without the second clamp.
  Read("A JOHN DOE X 2400 ANSI 12/01/95 -1E29 45 13:45");
  EXPECT_EQ(c_.MinutesLeft, std::numeric_limits<Int>::min());
}

}  // namespace
}  // namespace qorvetta
