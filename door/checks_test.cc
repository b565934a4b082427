/*
 * Tests the telephone number checks: the helpers directly, and the checks that read logs through
 * files in a TempDir, where both the pass result and the exact activity log text are compared. It
 * also covers the splitting of a name into upgrade arguments and the width of the log header. The
 * tests on CheckLogTest share its directory, environment and open log, and read the log back
 * through LogText once their last check has run.
 */
#include "door/checks.h"

#include <gtest/gtest.h>

#include "door/node_files.h"
#include "door/outcome.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

TEST(LastCallerIdNumber, TheLastNmbrLineCounts) {
  // The later NMBR line wins although it holds no digits, so an earlier caller's number is not
  // taken for a withheld one.
  EXPECT_EQ(LastCallerIdNumber({"DATE = 1222", "NMBR = 5551234567",
                                "NAME = JOHN", "NMBR = PRIVATE #"}),
            "PRIVATE #");
  EXPECT_EQ(LastCallerIdNumber({"DATE = 1222", "TIME = 1000"}), "");
  EXPECT_EQ(LastCallerIdNumber({}), "");
}

// The offset of 7 fits "NMBR = ". In "NMBR=5551234567" it swallows "NMBR=55".
TEST(LastCallerIdNumber, TakesTheTextSevenPastTheN) {
  // Without the blank-equals-blank separator the first digits are lost.
  EXPECT_EQ(LastCallerIdNumber({"NMBR=5551234567"}), "51234567");
  // A trailing blank stays part of the value.
  EXPECT_EQ(LastCallerIdNumber({"NMBR = 5551234567 "}), "5551234567 ");
  // The 7 counts from the N at index 2, so the value starts at index 9.
  EXPECT_EQ(LastCallerIdNumber({"xxNMBR = 42"}), "42");
  // The line has 6 characters, so the offset lies past its end; that must give an empty value, not
  // an exception.
  EXPECT_EQ(LastCallerIdNumber({"NMBR ="}), "");
}

class CheckLogTest : public ::testing::Test {
 protected:
  CheckLogTest() : log_(dir_ / "QORLOG.1") {}
  std::string LogText() {
    // Closed before it is read, so a test calls this after its last write.
    log_.Close();
    return dir_.Read("QORLOG.1");
  }
  // Declared before log_, which is opened inside it: members are built in this order and destroyed
  // in reverse.
  TempDir dir_;
  MapEnvironment env_;
  ActivityLog log_;
};

// The number is compared as text, so one trailing blank is a mismatch. Both CR LF and a bare LF
// end a line, and a value that is not a number is repeated in the result line.
TEST_F(CheckLogTest, CallerIdOutcomes) {
  struct Case {
    const char* log;
    const char* line;
    bool passes;
  } cases[] = {
      {"NMBR = 5551234567\r\n", "QOR FILE......... check OK", true},
      {"NMBR = 5551234568\r\n",
       "IM.LOG entry does NOT match phone number entered", false},
      {"NMBR = 5551234567\r\nNMBR = PRIVATE #\r\n", "IM.LOG entry = PRIVATE #",
       false},
      {"NMBR = OUT OF AREA\n", "IM.LOG entry = OUT OF AREA", false},
      {"NAME = JOHN\r\n", "IM.LOG entry NOT FOUND", false},
      {"", "IM.LOG entry NOT FOUND", false},
      {"NMBR = 5551234567 \r\n",
       "IM.LOG entry does NOT match phone number entered", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // A fresh directory for each case, so its log holds that case's line alone.
    TempDir dir;
    // Written in lower case and asked for as IM.LOG, so the cases also depend on a lookup that
    // ignores case.
    dir.Write("im.log", c.log);
    {
      // The inner block destroys the log before the file is read below.
      ActivityLog log(dir / "QORLOG.1");
      EXPECT_EQ(CallerIdLogCheck(dir / "IM.LOG", "5551234567", log, env_),
                c.passes);
    }
    EXPECT_EQ(dir.Read("QORLOG.1"), std::string(c.line) + "\r\n");
  }
}

TEST_F(CheckLogTest, MissingCallerIdLogWritesItsOwnSeparator) {
  EXPECT_FALSE(CallerIdLogCheck(dir_ / "NOPE.LOG", "5551234567", log_, env_));
  EXPECT_EQ(LogText(),
            "IM.LOG file NOT FOUND\r\n" + std::string(79, '-') + "\r\n");
}

TEST(HomePhoneMatches, ComparesTheDigitsAsNumbers) {
  EXPECT_TRUE(HomePhoneMatches("(555) 123-4567", "5551234567"));
  // The leading 1 makes this 15551234567, a different number; only zeros are dropped from the
  // front.
  EXPECT_FALSE(HomePhoneMatches("1-555-123-4567", "5551234567"));
  EXPECT_TRUE(HomePhoneMatches("0555 1234567", "5551234567"));
  EXPECT_FALSE(HomePhoneMatches("", "5551234567"));
  EXPECT_TRUE(HomePhoneMatches("", "0000000000"));
  EXPECT_TRUE(HomePhoneMatches("none given", "0000000000"));
  // Far too long for any integer: compared exactly, never overflowing.
  EXPECT_FALSE(
      HomePhoneMatches("99999999999999999999995551234567", "5551234567"));
}

TEST(VerifierLineRecords, OnlyTheExactPrefixAndDashedNumberMatch) {
  const std::string dashed = DashedNumber("5551234567");
  EXPECT_EQ(dashed, "555-123-4567");
  EXPECT_TRUE(
      VerifierLineRecords("- Entered phone number 555-123-4567", dashed));
  EXPECT_TRUE(VerifierLineRecords(
      "- Entered phone number 555-123-4567 at 10:02 by JOHN", dashed));
  EXPECT_FALSE(
      VerifierLineRecords("- Entered phone number 5551234567", dashed));
  EXPECT_FALSE(
      VerifierLineRecords("- entered phone number 555-123-4567", dashed));
  // Characters 24 to 35 hold just 11 here, so a short line must fail rather than match in part.
  EXPECT_FALSE(
      VerifierLineRecords("- Entered phone number 555-123-456", dashed));
  EXPECT_FALSE(VerifierLineRecords("", dashed));
}

TEST_F(CheckLogTest, VerifierLogOutcomes) {
  dir_.Write("kalix001.log",
             "Call-back log\r\n- Entered phone number 555-000-1111\r\n");
  EXPECT_TRUE(
      VerifierLogCheck(dir_ / "KALIX001.LOG", "5551234567", log_, env_));
  EXPECT_FALSE(
      VerifierLogCheck(dir_ / "KALIX001.LOG", "5550001111", log_, env_));
  // A missing log fails the check; it does not count as a log without the number.
  EXPECT_FALSE(
      VerifierLogCheck(dir_ / "MISSING.LOG", "5550001111", log_, env_));
  EXPECT_EQ(LogText(),
            "KALIX001.LOG..... check OK\r\n"
            "KALIX001.LOG entry duplicates phone number entered\r\n"
            "KALIX0011.LOG file NOT FOUND\r\n");
}

TEST(UpgradeArguments, EachWordOfTheNameIsOneArgument) {
  using V = std::vector<std::string>;
  EXPECT_EQ(UpgradeArguments("JOHN Q PUBLIC"), (V{"JOHN", "Q", "PUBLIC"}));
  EXPECT_EQ(UpgradeArguments("SYSOP"), (V{"SYSOP"}));
  EXPECT_EQ(UpgradeArguments("A  B"), (V{"A", "B"}));
  // Quotes, $(...), backticks and semicolons are ordinary characters here: the name is split at
  // blanks and nowhere else.
  EXPECT_EQ(UpgradeArguments("O'Brien $(touch x) `id` a; b | c"),
            (V{"O'Brien", "$(touch", "x)", "`id`", "a;", "b", "|", "c"}));
  EXPECT_EQ(UpgradeArguments(""), V{});
}

TEST(ActivityLogHeader, IsSeventyNineCharacters) {
  // Hour 9, minute 5 and second 7 need their leading zeros to keep the width fixed.
  const std::string h = ActivityLogHeader({2026, 12, 22, 9, 5, 7});
  EXPECT_EQ(h, "[ 12-22-2026 09:05:07 ] " + std::string(55, '-'));
  EXPECT_EQ(h.size(), 79u);
  EXPECT_EQ(ActivityLogName(12), "QORLOG.12");
}

}  // namespace
}  // namespace qorvetta
