// A node whose directory and DOOR.SYS the door may read but not write: the
// write-back fails, the door reports the failure and still ends normally,
// leaving the BBS's DOOR.SYS and the line as they were. The door runs as an
// unprivileged user, since root ignores the permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

struct ReadOnlyCase {
  const char* name;
  bool error_log_exists;  // LINTEL.ERR there beforehand, writable
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyNodeTest : public ::testing::TestWithParam<ReadOnlyCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as nobody";
    node_.WriteStandardNode();
    node_.WriteConfig("DOOR.SYS", "NONE", "NONE", "N");
    // The activity log must be there already: the directory takes no file.
    node_.dir.Write("QORLOG.1", "");
    Chmod("QORLOG.1", 0666);
    if (GetParam().error_log_exists) {
      node_.dir.Write("LINTEL.ERR", "");
      Chmod("LINTEL.ERR", 0666);
    }
    Chmod("DOOR.SYS", 0444);
    ASSERT_EQ(chmod(node_.dir.path().c_str(), 0555), 0);
  }
  void TearDown() override { chmod(node_.dir.path().c_str(), 0755); }

  void Chmod(const std::string& name, mode_t mode) {
    ASSERT_EQ(chmod((node_.dir / name).c_str(), mode), 0) << name;
  }

  NodeFixture node_;
};

TEST_P(ReadOnlyNodeTest, TheFailedWriteBackIsReportedAndDoorSysKept) {
  const std::string door_sys = node_.dir.Read("DOOR.SYS");
  DoorProcess::Options o = OptionsFor(node_);
  o.run_as_uid = kNobody;
  o.run_as_gid = kNobody;
  DoorProcess door(o);

  RunToNumberPrompt(door);
  door.Type("\r");  // an empty entry: the end of the door
  EXPECT_TRUE(door.WaitFor("reloads")) << door.line_output();
  EXPECT_EQ(door.WaitExit(), 0);

  EXPECT_EQ(node_.dir.Read("DOOR.SYS"), door_sys);
  // The door found the line as openpty makes it, and leaves it so.
  ExpectLineSettingsRestored(door);

  if (GetParam().error_log_exists) {
    // EACCES on DOOR.SYS: error 70, at the write-back's step of the exit.
    ExpectErrorLogged(
        node_, 70, 91,
        "writing the drop file back {dir}/DOOR.SYS: Permission denied");
  } else {
    EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
  }
}

INSTANTIATE_TEST_SUITE_P(ErrorLog, ReadOnlyNodeTest,
                         ::testing::Values(ReadOnlyCase{"Writable", true},
                                           ReadOnlyCase{"CannotBeCreated",
                                                        false}),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace qorvetta
