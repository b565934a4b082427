// Every text drop-file format through the whole door: a remote caller on
// COM1 (a pseudo-terminal) is verified, and the drop file comes back as the
// BBS wrote it but for the lines the door owns and changed (here the minutes
// left and used). Each file has a line or two of the kind the writers used to
// convert: blanks, lower case, text where a number could be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

using Lines = std::vector<std::string>;

// The clock as hh:mm, for logon times that make the minutes used 0 or 1.
std::string NowHhMm() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &tm);
  return text;
}

// The values a written line may have: a count of minutes read at start, or
// one less when a minute of the clock passes during the run.
Lines MinutesOrOneLess(const std::string& prefix, int minutes) {
  return {prefix + std::to_string(minutes),
          prefix + std::to_string(minutes - 1)};
}

// The lines of a file when every line ends in CR LF, else nothing.
// The lines of `bytes` when each ends in `eol` and nothing else ends one.
std::optional<Lines> LinesEndedBy(const std::string& bytes,
                                  std::string_view eol) {
  Lines lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(eol, start);
    if (end == std::string::npos) return std::nullopt;
    std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    lines.push_back(std::move(line));
    start = end + eol.size();
  }
  return lines;
}

struct FormatCase {
  const char* name;
  std::string drop_file;
  Lines lines;  // as the BBS wrote it
  // Lines (from 1) that come back otherwise, with the values allowed.
  std::map<int, Lines> changed = {};
  bool written_back = true;
  std::string drop_phone_check = "Y";  // the format carries a home phone
  Lines upgrade_words;
  Lines kit_lines_after_4 = {};  // GTUSER.BBS: the port and the node
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

std::vector<FormatCase> Cases() {
  const std::string now = NowHhMm();
  return {
      {.name = "DoorSys",
       .drop_file = "DOOR.SYS",
       .lines = NodeFixture::DoorSysLines(),
       .changed = {{19, MinutesOrOneLess("", 60)}},
       .upgrade_words = {"JOHN", "Q", "PUBLIC"}},
      {.name = "Dorinfo",
       .drop_file = "DORINFO1.DEF",
       .lines = {"TEST BBS ", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0",
                 "JOHN", "PUBLIC", "SPRINGFIELD, IL", "1", "50", "60", "-1"},
       // A number the door changes goes back with a blank for the sign.
       .changed = {{12, {"60", " 59"}}},
       .drop_phone_check = "N",
       .upgrade_words = {"JOHN", "PUBLIC"}},
      {.name = "Callinfo",
       .drop_file = "CALLINFO.BBS",
       .lines = {"JOHN Q PUBLIC",
                 "3",
                 "SPRINGFIELD, IL",
                 "50",
                 "60",
                 "COLOR",
                 "SECRET",
                 "12",
                 "5",  // minutes used: recomputed from the logon of line 11
                 "HELD 10",
                 now + " 22",
                 "1,2,3",
                 "2",
                 "1000",
                 "100",
                 "seven",
                 "(555) 123-4567",
                 "03/15/96 21:30",
                 "N",
                 "Z",
                 "11/30/95",
                 "24",
                 "23",
                 "HELD 24",
                 "4",
                 "5",
                 "HELD 27",
                 "REMOTE",
                 "COM1:",
                 "01/02/70",
                 "38400",
                 "HELD 32",
                 "MNP/V42",
                 "HELD 34",
                 "1",
                 "HELD 36"},
       .changed = {{5, MinutesOrOneLess("", 60)}, {9, {"0", "1"}}},
       .upgrade_words = {"JOHN", "Q", "PUBLIC"}},
      {.name = "Sfdoors",
       .drop_file = "SFDOORS.DAT",
       .lines = {"12",
                 "JOHN Q PUBLIC",
                 "SECRET",
                 "JOHN",
                 "38400",
                 "1",
                 "60",
                 "0",
                 "HELD 9",
                 "TRUE",
                 "50",
                 "4",
                 "5",
                 "60",
                 "36000",
                 "30",
                 "HELD 17",
                 "HELD 18",
                 "HELD 19",
                 "HELD 20",
                 "true",
                 "HELD 22",
                 "HELD 23",
                 "1",
                 "0",
                 "2",
                 "1000",
                 "100",
                 "300",
                 "400",
                 "(555) 123-4567",
                 "SPRINGFIELD, IL",
                 "HELD 33"},
       .changed = {{7, MinutesOrOneLess("", 60)}},
       .upgrade_words = {"JOHN", "Q", "PUBLIC"}},
      {.name = "Userinfo",
       .drop_file = "USERINFO.DAT",
       .lines = {"JOHN Q PUBLIC", "38400", "HELD 3", "Y", "y", "10:00 12/22/26",
                 "HELD 7", "45", "HELD 9", "3", "4", "HELD 12", "5", "HELD 14",
                 "JQP", "HELD 16", "100", "200", "11/30/95"},
       // USERINFO.DAT's 45 minutes, not the 60 of the DOOR.SYS beside it.
       .changed = {{8, MinutesOrOneLess("", 45)}},
       .upgrade_words = {"JOHN", "Q", "PUBLIC"}},
      {.name = "Gtuser",
       .drop_file = "GTUSER.BBS",
       .lines = {"B JOHN PUBLIC X 38400 ANSI 12-01-95 60 45 Y " + now},
       .written_back = false,
       .drop_phone_check = "N",
       .upgrade_words = {"JOHN", "PUBLIC"},
       .kit_lines_after_4 = {"1", "1"}},
      {.name = "Tribbs",
       .drop_file = "TRIBBS.SYS",
       .lines = {"12", "JOHN Q PUBLIC", "SECRET", "50", "N", "Y", "60",
                 "(555) 123-4567", "SPRINGFIELD, IL", "01/02/70", "1", "1",
                 "38400", "0", "HELD 15", " Y", "TEST BBS", "SAM SYSOP"},
       .changed = {{7, MinutesOrOneLess("", 60)}},
       .upgrade_words = {"JOHN", "Q", "PUBLIC"}},
  };
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    const FormatCase& c = GetParam();
    node_.WriteStandardNode();
    unlink((node_.dir / "DOOR.SYS").c_str());
    // Line feeds only, as BBSes on Linux write them: the file goes back with
    // line feeds only, whether it is written back or left alone.
    node_.WriteLines(c.drop_file, c.lines, "\n");
    if (c.drop_file == "USERINFO.DAT") {
      node_.WriteLines("DOOR.SYS", NodeFixture::DoorSysLines(), "\n");
    }
    // The kit's lines, the format's extra lines, then the door's four with
    // only the drop-file phone check left on (where the format has a phone).
    Lines config = {node_.dir / c.drop_file, "Test BBS", "Sam", "Sysop"};
    config.insert(config.end(), c.kit_lines_after_4.begin(),
                  c.kit_lines_after_4.end());
    config.insert(config.end(),
                  {"qorvetta door", "NONE", "NONE", c.drop_phone_check});
    node_.WriteLines("door.cfg", config);
  }

  NodeFixture node_;
};

TEST_P(FormatTest, TheCallerIsVerifiedAndTheDropFileComesBackAsWritten) {
  const FormatCase& c = GetParam();
  const std::string door_sys_before = node_.dir.Read("DOOR.SYS");
  const std::string drop_file_before = node_.dir.Read(c.drop_file);

  DoorProcess door(OptionsFor(node_));
  // Everything arrives on the pseudo-terminal of LINTEL_COM1: the door took
  // port 1 from the drop file and the call as remote.
  RunToNumberPrompt(door);
  Verify(door);
  EXPECT_TRUE(door.WaitFor("reloads"));
  ASSERT_EQ(door.WaitExit(), 0);

  EXPECT_EQ(node_.ReadLines("UPGRADE.OUT"), c.upgrade_words);
  EXPECT_TRUE(node_.dir.Exists("QORLOG.1"));  // node 1

  if (!c.written_back) {
    EXPECT_EQ(node_.dir.Read(c.drop_file), drop_file_before);
    return;
  }
  const std::optional<Lines> now =
      LinesEndedBy(node_.dir.Read(c.drop_file), "\n");
  ASSERT_TRUE(now.has_value())
      << "not LF lines: " << node_.dir.Read(c.drop_file);
  ASSERT_EQ(now->size(), c.lines.size());
  for (size_t i = 0; i < now->size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (auto it = c.changed.find(number); it != c.changed.end()) {
      EXPECT_NE(std::find(it->second.begin(), it->second.end(), (*now)[i]),
                it->second.end())
          << "line " << number << ": \"" << (*now)[i] << "\"";
    } else {
      EXPECT_EQ((*now)[i], c.lines[i]) << "line " << number;
    }
  }
  // The DOOR.SYS read beside USERINFO.DAT stays as the BBS wrote it.
  if (c.drop_file == "USERINFO.DAT") {
    EXPECT_EQ(node_.dir.Read("DOOR.SYS"), door_sys_before);
  }
}

INSTANTIATE_TEST_SUITE_P(TextFormats, FormatTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FormatCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace qorvetta
