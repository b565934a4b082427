// The verification door end to end: the real binary on a pseudo-terminal
// line with a DOOR.SYS node, one run per outcome.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <regex>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

// The rule that closes an outcome's log entries. Runs that end without an outcome expect no such
// line.
const std::string kSeparator(79, '-');

class VerificationTest : public OnStandardNode<> {
 protected:
  std::unique_ptr<DoorProcess> Start() {
    DoorProcess::Options o = Options();
    return std::make_unique<DoorProcess>(o);
  }

  // Answers one press-Enter prompt.
  static void Continue(DoorProcess& door) {
    // An ASSERT in a helper returns from the helper only: if the prompt does not come, no key is
    // typed, and the calling test goes on.
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type("\r");
  }

  // Runs the door up to the number prompt.
  std::unique_ptr<DoorProcess> StartAtPrompt() {
    // The ASSERT macros need a function returning void, so failed waits here are only recorded and
    // the door is still handed back. The text of QORVETTA.TXT is awaited before its prompt,
    // because the banner ends in the same wording.
    auto door = Start();
    Continue(*door);  // the banner
    EXPECT_TRUE(door->WaitFor("Type your number"));
    Continue(*door);  // QORVETTA.TXT
    EXPECT_TRUE(door->WaitFor(kFieldReady)) << door->line_output();
    door->Mark();
    return door;
  }

  // After the outcome: the result screen's prompt, then the goodbye.
  static void FinishWithScreen(DoorProcess& door, const std::string& screen) {
    ASSERT_TRUE(door.WaitFor(screen)) << door.line_output();
    Continue(door);
    EXPECT_TRUE(door.WaitFor("reloads"));
    EXPECT_EQ(door.WaitExit(), 0);
  }

  std::vector<std::string> LogLines() { return node_.ReadLines("QORLOG.1"); }

  // Compares everything after the two header lines exactly, so an extra or missing entry fails,
  // and an empty body demands just those two lines. The size is asserted first because the
  // indexing and begin() + 2 need both.
  void ExpectLogBody(const std::vector<std::string>& body) {
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    // regex_match must cover the whole line: the bracketed stamp and its trailing space take 24
    // characters, and 55 dashes bring the line to 79, the width of kSeparator.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\[ \d\d-\d\d-\d{4} \d\d:\d\d:\d\d \] -{55})")))
        << lines[0];
    EXPECT_EQ(lines[1], "Caller: JOHN Q PUBLIC");
    std::vector<std::string> rest(lines.begin() + 2, lines.end());
    EXPECT_EQ(rest, body);
  }

  // DOOR.SYS as written back equals the original but for the minutes left
  // and the last call's date, which goes back in the MM-DD-YY form.
  void ExpectDoorSysWrittenBack() {
    std::vector<std::string> original = NodeFixture::DoorSysLines();
    std::vector<std::string> now = node_.ReadLines("DOOR.SYS");
    ASSERT_EQ(now.size(), original.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (i == 16) {
        EXPECT_EQ(now[i], "12-01-95");
      } else if (i == 18) {
        // A minute may go by during the run, so 59 passes as well as 60.
        EXPECT_TRUE(now[i] == "60" || now[i] == "59") << now[i];
      } else {
        EXPECT_EQ(now[i], original[i]) << "line " << i + 1;
      }
    }
    // ReadLines strips carriage returns, so the comparison above cannot see the line ends; the raw
    // text must still contain a CR LF pair.
    EXPECT_NE(node_.dir.Read("DOOR.SYS").find("\r\n"), std::string::npos);
  }
};

TEST_F(VerificationTest, EveryCheckPassesAndTheCallerIsUpgraded) {
  auto door = StartAtPrompt();
  // The tenth character ends the entry by itself, so no Enter follows.
  door->Type("5551234567");
  FinishWithScreen(*door, "You are verified!");
  ExpectLogBody({"QOR FILE......... check OK", "DOOR.SYS......... check OK",
                 "KALIX001.LOG..... check OK",
                 "QORUSED.DAT...... Telephone Number Added",
                 "UPGRADE.BAT file has been executed. No way to know if it "
                 "was successful.",
                 kSeparator});
  // A register record is the ten digits padded with five spaces to 15 characters.
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  EXPECT_EQ(node_.ReadLines("UPGRADE.OUT"),
            (std::vector<std::string>{"JOHN", "Q", "PUBLIC"}));
  ExpectDoorSysWrittenBack();
}

// One way to fail, told as changes to the standard node on which every check passes.
// register_before is also the content expected after the run, and body leaves out the log's two
// header lines.
struct FailureCase {
  const char* name;
  std::vector<std::string> im_log;     // empty: keep; {"-"}: remove
  std::string home_phone;              // empty: keep
  std::vector<std::string> kalix_log;  // empty: keep
  std::string register_before;
  std::vector<std::string> body;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the object's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Becomes the suffix of the test's name, so the names must be unique and made of letters and
// digits only.
std::string FailureCaseName(const ::testing::TestParamInfo<FailureCase>& p) {
  return p.param.name;
}

class FailureTest : public VerificationTest,
                    public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, TheFirstFailingCheckLeadsToTheFailureScreen) {
  const FailureCase& c = GetParam();
  if (c.im_log == std::vector<std::string>{"-"}) {
    unlink((node_.dir / "IM.LOG").c_str());
  } else if (!c.im_log.empty()) {
    node_.WriteLines("IM.LOG", c.im_log);
  }
  if (!c.home_phone.empty()) {
    auto lines = NodeFixture::DoorSysLines();
    lines[11] = c.home_phone;
    node_.WriteLines("DOOR.SYS", lines);
  }
  if (!c.kalix_log.empty()) node_.WriteLines("KALIX001.LOG", c.kalix_log);
  if (!c.register_before.empty()) {
    node_.dir.Write("QORUSED.DAT", c.register_before);
  }
  auto door = StartAtPrompt();
  door->Type("5551234567");
  FinishWithScreen(*door, "Verification failed.");
  ExpectLogBody(c.body);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), c.register_before);
  EXPECT_FALSE(node_.dir.Exists("UPGRADE.OUT"));
}

// The rows follow the order of the checks, so a later check's failure comes after the OK lines of
// the earlier ones. 1-555-123-4567 has eleven digits and does not match, while the standard node's
// (555) 123-4567 does. In the register row the match is the second of two records.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FailureTest,
    ::testing::Values(
        FailureCase{
            "CallerIdMismatch",
            {"NMBR = 5550000000"},
            "",
            {},
            "",
            {"IM.LOG entry does NOT match phone number entered", kSeparator}},
        FailureCase{"LastNmbrLineCounts",
                    {"NMBR = 5551234567", "NMBR = PRIVATE #"},
                    "",
                    {},
                    "",
                    {"IM.LOG entry = PRIVATE #", kSeparator}},
        FailureCase{"MissingCallerIdLog",
                    {"-"},
                    "",
                    {},
                    "",
                    {"IM.LOG file NOT FOUND", kSeparator, kSeparator}},
        FailureCase{
            "HomePhoneWithLeadingOne",
            {},
            "1-555-123-4567",
            {},
            "",
            {"QOR FILE......... check OK",
             "DOOR.SYS entry does NOT match phone number entered", kSeparator}},
        FailureCase{
            "VerifierLogHasTheNumber",
            {},
            "",
            {"- Entered phone number 555-123-4567 at 09:58 JOHN"},
            "",
            {"QOR FILE......... check OK", "DOOR.SYS......... check OK",
             "KALIX001.LOG entry duplicates phone number entered", kSeparator}},
        FailureCase{"RegisterHoldsTheNumber",
                    {},
                    "",
                    {},
                    "5550001111     5551234567     ",
                    {"QOR FILE......... check OK", "DOOR.SYS......... check OK",
                     "KALIX001.LOG..... check OK",
                     "Telephone Number Previously Used !", kSeparator}}),
    FailureCaseName);

// With all three checks off, a number already in the register does not stop the upgrade, and no
// second record is added. The switches are given as none, NONE and n, so lower case has to work
// too.
TEST_F(VerificationTest, EveryCheckOffStillUpgrades) {
  node_.WriteConfig("DOOR.SYS", "none", "NONE", "n");
  node_.dir.Write("QORUSED.DAT", "5551234567     ");
  auto door = StartAtPrompt();
  door->Type("5551234567");
  FinishWithScreen(*door, "You are verified!");
  ExpectLogBody({"IM.LOG routine NOT executed based on CFG file entry",
                 "DOOR.SYS routine NOT executed based on CFG file entry",
                 "KALIX001.LOG routine not executed based on CFG file entry",
                 "UPGRADE.BAT file has been executed. No way to know if it "
                 "was successful.",
                 kSeparator});
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  EXPECT_TRUE(node_.dir.Exists("UPGRADE.OUT"));
}

TEST_F(VerificationTest, WrongEntriesBringThePromptBack) {
  auto door = StartAtPrompt();
  door->Type("555123456\r");  // nine digits: the introduction file again
  EXPECT_TRUE(door->WaitFor("Type your number"));
  Continue(*door);
  ASSERT_TRUE(door->WaitFor(kFieldReady));
  door->Mark();
  door->Type("55512345x7");  // a non-digit: the prompt only
  ASSERT_TRUE(door->WaitFor(kFieldReady));
  // The introduction was shown earlier in the run, so only the tail of the output is searched.
  // With 4000 bytes the tail starts at 2500; below 1500 the minimum makes it start at 0 instead of
  // wrapping the unsigned subtraction.
  const std::string since(
      door->line_output(),
      door->line_output().size() -
          std::min<size_t>(door->line_output().size(), 1500));
  EXPECT_EQ(since.find("Type your number"), std::string::npos);
  door->Mark();
  door->Type("\r");  // empty: the end
  EXPECT_TRUE(door->WaitFor("reloads"));
  EXPECT_EQ(door->WaitExit(), 0);
  ExpectLogBody({});
  EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));
}

TEST_F(VerificationTest, MinusOneEndsLikeTheTimeOut) {
  auto door = StartAtPrompt();
  door->Type("-1\r");
  EXPECT_TRUE(door->WaitFor("reloads"));
  EXPECT_EQ(door->WaitExit(), 0);
  // No outcome is reached, so the log holds its header lines only.
  ExpectLogBody({});
}

TEST_F(VerificationTest, AConfigurationEndingEarlyIsError62) {
  // Six of the eight lines WriteConfig would write: the verifier log and the drop-phone switch are
  // missing.
  node_.WriteLines("door.cfg", {node_.dir / "DOOR.SYS", "Test BBS", "Sam",
                                "Sysop", "qorvetta door", "NONE"});
  auto door = Start();
  EXPECT_EQ(door->WaitExit(), 0);
  ExpectErrorLogged(node_, 62, 100,
                    "reading the door's lines of the configuration file "
                    "{dir}/door.cfg: the file ends after line 6");
}

TEST_F(VerificationTest, ShellCharactersInTheNameStayLiteralWords) {
  auto lines = NodeFixture::DoorSysLines();
  lines[9] = "O'Brien; $(touch x) `id` a; b | c";
  node_.WriteLines("DOOR.SYS", lines);
  node_.WriteConfig("DOOR.SYS", "NONE", "NONE", "N");
  auto door = StartAtPrompt();
  door->Type("5551234567");
  FinishWithScreen(*door, "You are verified!");
  // The name is split at spaces only, so $(touch x) arrives as two words. Had a shell evaluated
  // it, touch would have made a file named x, which the last check looks for.
  EXPECT_EQ(node_.ReadLines("UPGRADE.OUT"),
            (std::vector<std::string>{"O'Brien;", "$(touch", "x)", "`id`", "a;",
                                      "b", "|", "c"}));
  EXPECT_FALSE(node_.dir.Exists("x"));
}

}  // namespace
}  // namespace qorvetta
