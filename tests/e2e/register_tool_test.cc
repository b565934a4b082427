// qorvetta --register as a sysop runs it beside a node: what a verified
// caller left in the register and its log, read as text and by a script
// (jq), the exit statuses a script relies on, and a lock that another
// process keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/lock_holder.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// What `jq -r FILTER` prints for the JSON in `json`; nothing when jq fails
// (the JSON is not valid, or the filter finds nothing).
std::optional<std::string> Jq(const std::string& json,
                              const std::string& filter) {
  TempDir scratch;
  scratch.Write("in.json", json);
  std::string out;
  if (RunCommand("jq -e -r 2>/dev/null", {filter, scratch / "in.json"}, &out) !=
      0) {
    return std::nullopt;
  }
  return out;
}

bool HaveJq() { return std::system("jq --version >/dev/null 2>&1") == 0; }

class RegisterToolEndToEnd : public OnStandardNode<> {
 protected:
  ToolRun Register(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"--register"};
    args.insert(args.end(), words.begin(), words.end());
    return RunTool(node_.dir.path(), args);
  }
};

// A caller whose drop file gives a name with an escape sequence, quotes and
// a CP437 letter (Ñ) is verified; the sysop sees who and when, safely, and a
// script reads the same from the JSON.
TEST_F(RegisterToolEndToEnd, WhoTheDoorVerifiedIsListedAndReadByAScript) {
  std::vector<std::string> door_sys = NodeFixture::DoorSysLines();
  door_sys[9] =
      "PE\xa5"
      "A \x1b[31mO'BRIEN \"X\"";
  node_.WriteLines("DOOR.SYS", door_sys);
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  Verify(door);
  EXPECT_EQ(door.WaitExit(), 0);

  const std::vector<std::string> log = node_.ReadLines("QORUSED.LOG");
  ASSERT_EQ(log.size(), 1u);
  const std::string when = log[0].substr(0, 19);
  EXPECT_EQ(log[0].substr(19),
            " node 1 PE\xa5"
            "A ^[[31mO'BRIEN \"X\" 5551234567");

  ToolRun run = Register({"list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1  5551234567  " + when.substr(0, 10) + " " +
                         when.substr(11) +
                         "  node 1  PE\xa5"
                         "A ^[[31mO'BRIEN "
                         "\"X\"\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Register({"find", "(555) 123-4567"}).out, run.out);

  if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
  run = Register({"list", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Jq(run.out, ".records[0].verified.caller"),
            "PE\xc3\x91"
            "A ^[[31mO'BRIEN \"X\"\n");
  EXPECT_EQ(Jq(run.out,
               ".records[0] | [.record, .number, .verified.node] | "
               "@tsv"),
            "1\t5551234567\t1\n");
  run = Register({"--json", "count"});
  EXPECT_EQ(Jq(run.out, ".numbers"), "1\n");
}

// Each answer has its exit status, the same with --json, and JSON that a
// script can read for every command.
TEST_F(RegisterToolEndToEnd, ExitStatusesAreWhatTheUsageSays) {
  node_.dir.Write("QORUSED.DAT", "5551234567     5550001111     55");
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string out_starts;
  } cases[] = {
      {{"find", "5551234567"}, 0, "1  5551234567\n"},
      {{"find", "5559999999"}, 1, "5559999999 is not in the register\n"},
      {{"check"}, 1, "the file ends in a short record of 2 bytes"},
      {{"add", "5551234567"}, 1, "5551234567 is already in the register"},
      {{"add", "555-999-9999"}, 0, "5559999999 added as record 3\n"},
      {{"check"}, 0, "QORUSED.DAT is sound: 3 records"},
      {{"remove", "5550001111"}, 0, "5550001111 removed: record 2 blanked\n"},
      {{"remove", "5550001111"}, 1, "5550001111 is not in the register"},
      {{"count"}, 0, "2 numbers in 3 records: 1 blank\n"},
      {{"add", "555-1234"}, 2, ""},
      {{}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
    const ToolRun run = Register(c.words);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out.rfind(c.out_starts, 0), 0u) << run.out;
    EXPECT_EQ(run.err.empty(), c.status < 2) << run.err;
  }
  if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
  for (const auto& [words, filter, value] :
       std::vector<std::tuple<std::vector<std::string>, std::string, int>>{
           {{"find", "5551234567", "--json"}, ".found", 0},
           {{"find", "5550001111", "--json"}, ".found | not", 1},
           {{"add", "5551234567", "--json"}, ".added | not", 1},
           {{"remove", "5559999999", "--json"}, ".cut_off == 3", 0},
           {{"check", "--json"}, ".sound", 0},
           {{"list", "--json"}, ".records[1].blank", 0},
       }) {
    SCOPED_TRACE(words[0]);
    const ToolRun run = Register(words);
    EXPECT_EQ(run.status, value);
    EXPECT_EQ(Jq(run.out, filter), "true\n") << run.out;
  }
}

// A process that keeps the register locked: the tool waits the door's ten
// seconds, says who holds it, and changes nothing.
TEST_F(RegisterToolEndToEnd, AKeptLockIsWaitedForAndNamed) {
  node_.dir.Write("QORUSED.DAT", "5551234567     ");
  LockHolder other(node_.dir / "QORUSED.DAT");
  ASSERT_TRUE(other.holding());
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = Register({"add", "5559990000"});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 4);
  EXPECT_GE(waited, std::chrono::seconds(10));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("qorvetta: QORUSED.DAT stayed locked by process ", 0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("nothing was added"), std::string::npos);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  EXPECT_EQ(node_.dir.Read("QORUSED.LOG"), "");
}

}  // namespace
}  // namespace qorvetta
