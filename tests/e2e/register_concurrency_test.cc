// Many nodes verifying at the same moment share one QORUSED.DAT, and the
// sysop's --register works on it beside them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/e2e/door_process.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

class RegisterConcurrencyTest : public ::testing::Test {
 protected:
  // Starts `count` doors in one directory, node n with its own drop file,
  // drives each to the number prompt and then types every number at once;
  // `meanwhile` runs as they take them.
  void RunNodes(int count, const std::function<std::string(int)>& number,
                const std::function<void()>& meanwhile = nullptr) {
    node_.WriteLines("KALIX001.LOG", {"verifier log"});
    std::vector<std::unique_ptr<DoorProcess>> doors;
    for (int n = 1; n <= count; ++n) {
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
    for (int i = 0; i < count; ++i) doors[i]->Type(number(i));
    if (meanwhile) meanwhile();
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

// The sysop adds and removes numbers, lists and checks the register while
// 32 doors add theirs: no record is lost, none is torn or doubled, every
// reader finds a sound file, and QORUSED.LOG has one line for every add.
TEST_F(RegisterConcurrencyTest, TheSysopsToolBesideBusyNodesLosesNothing) {
  constexpr int kNodes = 32;
  constexpr int kKept = 16;  // numbers registered before; the even ones go
  std::string before;
  for (int i = 0; i < kKept; ++i) {
    before += std::to_string(5551110000LL + i) + "     ";
  }
  node_.dir.Write("QORUSED.DAT", before);
  auto door_number = [](int i) { return std::to_string(5550000100LL + i); };
  auto sysop_number = [](int i) { return std::to_string(5552220000LL + i); };
  std::vector<ToolRun> changes;
  std::vector<ToolRun> reads;
  RunNodes(kNodes, door_number, [&] {
    std::vector<std::unique_ptr<ToolProcess>> writers;
    std::vector<std::unique_ptr<ToolProcess>> readers;
    const std::string dir = node_.dir.path();
    for (int i = 0; i < 16; ++i) {
      writers.push_back(std::make_unique<ToolProcess>(
          dir, std::vector<std::string>{"--register", "add", sysop_number(i)}));
      if (i % 2 == 0) {
        const std::string kept = std::to_string(5551110000LL + i);
        writers.push_back(std::make_unique<ToolProcess>(
            dir, std::vector<std::string>{"--register", dir, "remove",
                                          kept.substr(0, 3) + "-" +
                                              kept.substr(3, 3) + "-" +
                                              kept.substr(6)}));
      }
      if (i % 4 == 0) {
        readers.push_back(std::make_unique<ToolProcess>(
            dir, std::vector<std::string>{"--register", "check"}));
        readers.push_back(std::make_unique<ToolProcess>(
            dir, std::vector<std::string>{"--register", "list", "--json"}));
      }
    }
    for (auto& w : writers) changes.push_back(w->Wait());
    for (auto& r : readers) reads.push_back(r->Wait());
  });
  for (const ToolRun& run : changes) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }
  for (const ToolRun& run : reads) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
  }

  // Every record whole and where it belongs; each number as often as it
  // should be.
  const std::string data = node_.dir.Read("QORUSED.DAT");
  ASSERT_EQ(data.size() % 15, 0u);
  std::map<std::string, int> seen;
  for (size_t at = 0; at < data.size(); at += 15) {
    const std::string record = data.substr(at, 15);
    if (record == std::string(15, ' ')) continue;
    ASSERT_EQ(record.substr(10), "     ") << record;
    ++seen[record.substr(0, 10)];
  }
  for (int i = 0; i < kNodes; ++i) EXPECT_EQ(seen[door_number(i)], 1) << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(seen[sysop_number(i)], 1) << i;
  for (int i = 0; i < kKept; ++i) {
    EXPECT_EQ(seen[std::to_string(5551110000LL + i)], i % 2) << i;
  }
  const ToolRun check = RunTool(node_.dir.path(), {"--register", "check"});
  EXPECT_EQ(check.status, 0) << check.out;

  // One line for each add, the door's naming its node and caller.
  std::map<std::string, std::string> verified;
  for (const std::string& line : node_.ReadLines("QORUSED.LOG")) {
    verified[line.substr(line.size() - 10)] = line.substr(20);
  }
  EXPECT_EQ(verified.size(), static_cast<size_t>(kNodes + 16));
  for (int i = 0; i < kNodes; ++i) {
    EXPECT_EQ(verified[door_number(i)], "node " + std::to_string(i + 1) +
                                            " JOHN Q PUBLIC " + door_number(i));
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(verified[sysop_number(i)].starts_with("sysop ")) << i;
  }
}

}  // namespace
}  // namespace qorvetta
