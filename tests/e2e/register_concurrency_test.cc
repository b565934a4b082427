// Many nodes verifying at the same moment share one QORUSED.DAT.
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/door_process.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

// Starts many door processes in one node directory and checks that the register they share,
// QORUSED.DAT, neither loses nor repeats a record. RunNodes brings every door to the number prompt
// before it types anything, so the verifications overlap, and it returns once all the doors have
// been waited for. The tests then compare the register's bytes with what the per-node activity
// logs say.
class RegisterConcurrencyTest : public ::testing::Test {
 protected:
  // Starts `count` doors in one directory, node n with its own drop file,
  // drives each to the number prompt and then types every number at once.
  void RunNodes(int count, const std::function<std::string(int)>& number) {
    node_.WriteLines("KALIX001.LOG", {"verifier log"});
    std::vector<std::unique_ptr<DoorProcess>> doors;
    for (int n = 1; n <= count; ++n) {
      // The node number on the drop file's fourth line keeps the logs apart: NodesWithLine reads
      // QORLOG.1 up to QORLOG.count.
      auto lines = NodeFixture::DoorSysLines();
      lines[3] = std::to_string(n);
      const std::string node_dir = "node" + std::to_string(n);
      node_.WriteLines(node_dir + "/DOOR.SYS", lines);
      node_.WriteLines(
          node_dir + ".cfg",
          {node_.dir / (node_dir + "/DOOR.SYS"), "Test BBS", "Sam", "Sysop",
           "note", "NONE", node_.dir / "KALIX001.LOG", "N"});
      DoorProcess::Options o;
      o.node_dir = node_.dir.path();
      o.args = {node_dir + ".cfg"};
      doors.push_back(std::make_unique<DoorProcess>(o));
    }
    for (auto& d : doors) {
      ASSERT_TRUE(d->WaitFor("to Continue", 60s));
      d->Mark();
      d->Type("\r");
    }
    for (auto& d : doors) {
      ASSERT_TRUE(d->WaitFor("\x1b[10;30f\x1b[0;30;40m\x1b[0m", 60s));
    }
    // Typing has a loop of its own: waiting for each door's answer here would run the
    // verifications one after another.
    for (int i = 0; i < count; ++i) doors[i]->Type(number(i));
    for (auto& d : doors) {
      d->Mark();
      EXPECT_TRUE(d->WaitFor("reloads", 60s));
      EXPECT_EQ(d->WaitExit(60s), 0);
    }
  }

  // Counts matching lines, not nodes: a log holding the line twice adds two.
  int NodesWithLine(int count, const std::string& line) {
    int found = 0;
    for (int n = 1; n <= count; ++n) {
      for (const auto& l : node_.ReadLines("QORLOG." + std::to_string(n))) {
        if (l == line) ++found;
      }
    }
    return found;
  }

  NodeFixture node_;
};

TEST_F(RegisterConcurrencyTest, SixtyFourNumbersAtOnceLeaveSixtyFourRecords) {
  constexpr int kNodes = 64;
  RunNodes(kNodes, [](int i) { return std::to_string(5550000100LL + i); });
  const std::string data = node_.dir.Read("QORUSED.DAT");
  // Each record takes 15 bytes, ten digits and five blanks, so 64 nodes leave 960 bytes.
  ASSERT_EQ(data.size(), 15u * kNodes);
  std::set<std::string> records;
  // The size alone would not show one number stored twice in place of another; the set would then
  // hold fewer than 64.
  for (int i = 0; i < kNodes; ++i) records.insert(data.substr(i * 15, 15));
  EXPECT_EQ(records.size(), static_cast<size_t>(kNodes));
  EXPECT_EQ(NodesWithLine(kNodes, "QORUSED.DAT...... Telephone Number Added"),
            kNodes);
}

TEST_F(RegisterConcurrencyTest, OneNumberFromSixtyFourNodesIsAcceptedOnce) {
  constexpr int kNodes = 64;
  RunNodes(kNodes, [](int) { return std::string("5559990000"); });
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5559990000     ");
  EXPECT_EQ(NodesWithLine(kNodes, "QORUSED.DAT...... Telephone Number Added"),
            1);
  EXPECT_EQ(NodesWithLine(kNodes, "Telephone Number Previously Used !"),
            kNodes - 1);
}

}  // namespace
}  // namespace qorvetta
