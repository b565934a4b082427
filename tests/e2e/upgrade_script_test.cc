// Upgrade.bat as sysops write it: a script that starts with "#!" runs under
// the interpreter its first line names, with or without its execute bit;
// any other file runs under /bin/sh. Either way the caller's name reaches it
// only as words, and an exit status other than 0 is logged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

const std::string kExecuted =
    "UPGRADE.BAT file has been executed. No way to know if it was successful.";

struct ScriptCase {
  const char* name;
  std::string script;
  mode_t mode;
  std::vector<std::string> logged;  // after "Telephone Number Added"
  bool recorded;                    // UPGRADE.OUT holds the name's words
  int error = 0;                    // the LINTEL.ERR line's error number
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class UpgradeScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(UpgradeScriptTest, RunsAsItsFirstLineSays) {
  const ScriptCase& c = GetParam();
  if (QORVETTA_EMULATED && c.error != 0) {
    GTEST_SKIP() << "under qemu-user, posix_spawn() reports no exec failure";
  }
  const std::string name = "O'BRIEN $(touch PWNED) `touch PWNED2`;ID *";
  NodeFixture node;
  node.WriteStandardNode();
  std::vector<std::string> door_sys = NodeFixture::DoorSysLines();
  door_sys[9] = name;
  node.WriteLines("DOOR.SYS", door_sys);
  node.dir.Write("Upgrade.bat", c.script);
  ASSERT_EQ(chmod((node.dir / "Upgrade.bat").c_str(), c.mode), 0);

  DoorProcess door(OptionsFor(node));
  RunToNumberPrompt(door);
  door.Type("5551234567");
  if (c.error == 0) {
    ASSERT_TRUE(door.WaitFor("You are verified!")) << Tail(door);
    Continue(door);
  }
  EXPECT_EQ(door.WaitExit(), 0);

  const std::vector<std::string> log = node.ReadLines("QORLOG.1");
  const auto added = std::find(log.begin(), log.end(),
                               "QORUSED.DAT...... Telephone Number Added");
  ASSERT_GT(log.end() - added, static_cast<long>(c.logged.size()));
  EXPECT_EQ(std::vector<std::string>(added + 1, added + 1 + c.logged.size()),
            c.logged);
  if (c.recorded) {
    EXPECT_EQ(node.ReadLines("UPGRADE.OUT"),
              (std::vector<std::string>{"O'BRIEN", "$(touch", "PWNED)",
                                        "`touch", "PWNED2`;ID", "*"}));
  } else {
    EXPECT_FALSE(node.dir.Exists("UPGRADE.OUT"));
  }
  EXPECT_FALSE(node.dir.Exists("PWNED"));
  EXPECT_FALSE(node.dir.Exists("PWNED2"));
  if (c.error != 0) {
    ExpectErrorLogged(node, c.error, 120);
    // The caller can verify once the sysop has mended the script.
    EXPECT_EQ(node.dir.Read("QORUSED.DAT"), "");
  } else {
    EXPECT_FALSE(node.dir.Exists("LINTEL.ERR"));
    EXPECT_EQ(node.dir.Read("QORUSED.DAT"), "5551234567     ");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UpgradeScriptTest,
    ::testing::Values(
        // "[[" is not /bin/sh's: the script fails under it.
        ScriptCase{"BashWithoutItsExecuteBit",
                   "#!/bin/bash\n[[ -n $BASH_VERSION ]] || exit 9\n" +
                       kRecordUpgradeWords,
                   0644,
                   {kExecuted},
                   true},
        ScriptCase{"AnInterpreterWithItsArgument",
                   "#!/usr/bin/env bash\n[[ -n $BASH_VERSION ]] || exit 9\n" +
                       kRecordUpgradeWords,
                   0755,
                   {kExecuted},
                   true},
        ScriptCase{"NoInterpreterLineRunsUnderBinSh",
                   kRecordUpgradeWords,
                   0644,
                   {kExecuted},
                   true},
        ScriptCase{"AStatusOtherThanZero",
                   "#!/bin/sh\n" + kRecordUpgradeWords + "exit 3\n",
                   0755,
                   {kExecuted, "UPGRADE.BAT ended with exit status 3"},
                   true},
        ScriptCase{"AnInterpreterThatIsNotThere",
                   "#!/usr/bin/no-such-shell\n" + kRecordUpgradeWords,
                   0755,
                   {"UPGRADE.BAT file could NOT be executed: No such file or "
                    "directory"},
                   false,
                   53}),
    [](const ::testing::TestParamInfo<ScriptCase>& p) {
      return std::string(p.param.name);
    });

}  // namespace
}  // namespace qorvetta
