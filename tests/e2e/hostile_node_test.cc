// A node directory that someone else can write, with root running the door:
// files swapped for links or FIFOs while a caller is on, and a drop file that
// is no drop file. The door reads and writes only what it should, never
// waits on such a file, and reports each refusal in LINTEL.ERR.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

// A root-owned copy of a system file, for links to lead to. It is compared
// with itself afterwards, not with /etc/passwd, which anything else on the
// machine may change meanwhile.
class HostileNodeTest : public OnStandardNode<> {
 protected:
  void SetUp() override {
    OnStandardNode::SetUp();
    node_.dir.Write("passwd", passwd_);
  }

  const std::string passwd_ = SystemFileCopy("/etc/passwd");
};

// While the caller is at the number prompt, the drop file is swapped: the
// write-back at the end refuses it and changes nothing.
TEST_F(HostileNodeTest, DropFileSwappedDuringTheSessionIsNotWritten) {
  struct Case {
    const char* name;
    std::function<void(NodeFixture&)> swap;
    std::string kept;  // the file the swap put in DOOR.SYS's place
  } cases[] = {
      {"for another user's link to a root-owned file",
       [](NodeFixture& n) {
         const std::string link = n.dir / "DOOR.SYS";
         ASSERT_EQ(unlink(link.c_str()), 0);
         ASSERT_EQ(symlink((n.dir / "passwd").c_str(), link.c_str()), 0);
         ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
       },
       "passwd"},
      {"for another file",
       [](NodeFixture& n) {
         n.dir.Write("swapped", "COM1:\r\nnot the file read\r\n");
         ASSERT_EQ(
             rename((n.dir / "swapped").c_str(), (n.dir / "DOOR.SYS").c_str()),
             0);
       },
       "DOOR.SYS"},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a link for another";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFixture node;
    node.WriteStandardNode();
    node.dir.Write("passwd", passwd_);
    DoorProcess door(OptionsFor(node));
    RunToNumberPrompt(door);
    c.swap(node);
    const std::string before = node.dir.Read(c.kept);
    door.Type("\r");  // an empty entry: the door ends and writes back
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectErrorLogged(node, 70, 91);
    EXPECT_EQ(node.dir.Read(c.kept), before);
    EXPECT_EQ(node.dir.Read("passwd"), passwd_);
  }
}

// A BBS that keeps its drop files elsewhere and links them into the node
// directory itself (the link and the file both its own, or root's) is
// served as before: the file behind the link is written back.
TEST_F(HostileNodeTest, TheBbsOwnLinkIsFollowed) {
  const std::vector<std::string> lines = NodeFixture::DoorSysLines();
  node_.WriteLines("bbs/DOOR.SYS", lines);
  ASSERT_EQ(unlink((node_.dir / "DOOR.SYS").c_str()), 0);
  ASSERT_EQ(symlink("bbs/DOOR.SYS", (node_.dir / "DOOR.SYS").c_str()), 0);
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  door.Type("\r");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_FALSE(node_.dir.Exists("LINTEL.ERR"));
  EXPECT_TRUE(std::filesystem::is_symlink(node_.dir / "DOOR.SYS"));
  const std::vector<std::string> back =
      WholeDoorSysLines(node_.dir.Read("bbs/DOOR.SYS"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[9], "JOHN Q PUBLIC");
}

// Root runs the door on a drop-file path under a sticky directory that
// anyone may write (as /tmp is), where another user has planted links: at
// the path's end, or as a directory in its middle, leading to a caller record
// of that user's making or to a copy of a system file. The door follows none
// of them (the kernel's protected_symlinks rule, applied whether or not the
// system has it on): nothing is read, run or written back, and LINTEL.ERR
// says so. The BBS's own link there is followed as before.
TEST_F(HostileNodeTest, LinksAnotherUserPlantedInASharedDirectoryAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own links for another";
  auto plant = [](NodeFixture& n, const std::string& to, const std::string& at,
                  int owner) {
    ASSERT_EQ(symlink((n.dir / to).c_str(), (n.dir / at).c_str()), 0);
    ASSERT_EQ(lchown((n.dir / at).c_str(), owner, owner), 0);
  };
  // Another user's own node directory, with a caller record of theirs.
  auto theirs = [](NodeFixture& n) {
    std::vector<std::string> lines = NodeFixture::DoorSysLines();
    lines[9] = "MALLORY CHOSEN NAME";
    n.WriteLines("theirs/node1/DOOR.SYS", lines);
    for (const char* name :
         {"theirs", "theirs/node1", "theirs/node1/DOOR.SYS"}) {
      ASSERT_EQ(chown((n.dir / name).c_str(), kNobody, kNobody), 0);
    }
  };
  struct Case {
    const char* name;
    std::string drop_file;  // configuration line 1, in the node
    std::function<void(NodeFixture&)> make;
    std::string kept;  // a file the door must leave as it was
  } cases[] = {
      {"another user's link at the end, to that user's file", "shared/DOOR.SYS",
       [&](NodeFixture& n) {
         theirs(n);
         plant(n, "theirs/node1/DOOR.SYS", "shared/DOOR.SYS", kNobody);
       },
       "theirs/node1/DOOR.SYS"},
      {"another user's directory link in the middle",
       "shared/bbs/node1/DOOR.SYS",
       [&](NodeFixture& n) {
         theirs(n);
         plant(n, "theirs", "shared/bbs", kNobody);
       },
       "theirs/node1/DOOR.SYS"},
      {"another user's link to a copy of a system file", "shared/DOOR.SYS",
       [&](NodeFixture& n) { plant(n, "passwd", "shared/DOOR.SYS", kNobody); },
       "passwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFixture node;
    node.WriteStandardNode();
    node.dir.Write("passwd", passwd_);
    node.dir.Write("shared/.keep", "");
    ASSERT_EQ(chmod((node.dir / "shared").c_str(), 01777), 0);
    c.make(node);
    node.WriteConfig(c.drop_file);
    const std::string before = node.dir.Read(c.kept);
    DoorProcess door(OptionsFor(node));
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectErrorLogged(node, 70, 13);
    EXPECT_EQ(node.dir.Read(c.kept), before);
    EXPECT_FALSE(node.dir.Exists("UPGRADE.OUT"));
    EXPECT_FALSE(node.dir.Exists("QORLOG.1"));
    EXPECT_EQ(WithoutEscapes(door.line_output()).find("MALLORY"),
              std::string::npos);
  }
}

// The BBS's own link in a shared directory, and a directory link of its own
// in the middle: the caller is served and the drop file written back through
// them.
TEST_F(HostileNodeTest, TheBbsOwnLinksInASharedDirectoryAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own links for another";
  auto plant = [](NodeFixture& n, const std::string& to,
                  const std::string& at) {
    ASSERT_EQ(symlink((n.dir / to).c_str(), (n.dir / at).c_str()), 0);
  };
  NodeFixture node;
  node.WriteStandardNode();
  node.WriteLines("bbs/node1/DOOR.SYS", NodeFixture::DoorSysLines());
  node.dir.Write("shared/.keep", "");
  ASSERT_EQ(chmod((node.dir / "shared").c_str(), 01777), 0);
  plant(node, "bbs", "shared/bbs");
  plant(node, "shared/bbs/node1/DOOR.SYS", "shared/DOOR.SYS");
  node.WriteConfig("shared/DOOR.SYS");
  DoorProcess door(OptionsFor(node));
  RunToNumberPrompt(door);
  Verify(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_FALSE(node.dir.Exists("LINTEL.ERR"));
  EXPECT_EQ(node.ReadLines("UPGRADE.OUT"),
            (std::vector<std::string>{"JOHN", "Q", "PUBLIC"}));
  EXPECT_TRUE(std::filesystem::is_symlink(node.dir / "shared/DOOR.SYS"));
  EXPECT_EQ(WholeDoorSysLines(node.dir.Read("bbs/node1/DOOR.SYS")).size(), 52u);
}

// LINTEL.ERR and the activity log both FIFOs: the fault cannot be logged,
// but the door ends at once all the same instead of hanging in open().
TEST_F(HostileNodeTest, FifosForTheDoorsFilesNeverHoldTheDoor) {
  ASSERT_EQ(mkfifo((node_.dir / "QORLOG.1").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((node_.dir / "LINTEL.ERR").c_str(), 0644), 0);
  const std::string before = node_.dir.Read("DOOR.SYS");
  DoorProcess door(Options());
  EXPECT_EQ(door.WaitExit(20s), 0);
  EXPECT_TRUE(ProcessGroupGone(door));
  EXPECT_EQ(node_.dir.Read("DOOR.SYS"), before);
}

// LINTEL.ERR linked to a copy of a system file: the fault is not appended
// to it.
TEST_F(HostileNodeTest, ErrorLogLinkAppendsNothing) {
  ASSERT_EQ(mkfifo((node_.dir / "QORLOG.1").c_str(), 0644), 0);
  ASSERT_EQ(symlink("passwd", (node_.dir / "LINTEL.ERR").c_str()), 0);
  DoorProcess door(Options());
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(node_.dir.Read("passwd"), passwd_);
}

// The sysop's screens and the logs the door reads, turned into another
// user's link or a FIFO: a link to a secret is never shown to the caller, a
// FIFO never holds the door, and each is passed over as a missing file.
TEST_F(HostileNodeTest, ScreensAndLogsAreReadOnlyAsTheSysopLeftThem) {
  auto link = [](NodeFixture& n, const char* name, const char* to, int owner) {
    const std::string at = n.dir / name;
    ASSERT_EQ(unlink(at.c_str()), 0);
    ASSERT_EQ(symlink(to, at.c_str()), 0);
    ASSERT_EQ(lchown(at.c_str(), owner, owner), 0);
  };
  auto fifo = [](NodeFixture& n, const char* name) {
    const std::string at = n.dir / name;
    ASSERT_EQ(unlink(at.c_str()), 0);
    ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
  };
  struct Case {
    const char* name;
    std::function<void(NodeFixture&)> make;
    bool introduction;   // QORVETTA.TXT is shown
    const char* result;  // the result screen shown, or nullptr for none
    const char* log;     // a line of the activity log
  } cases[] = {
      {"QOROK.TXT another user's link to a secret",
       [&](NodeFixture& n) { link(n, "QOROK.TXT", "shadow", kNobody); }, true,
       nullptr, "QOR FILE......... check OK"},
      {"QOROK.TXT root's own link",
       [&](NodeFixture& n) {
         n.dir.Write("screens/ok.txt", "Shown through root's link\r\n");
         link(n, "QOROK.TXT", "screens/ok.txt", 0);
       },
       true, "Shown through root's link", "QOR FILE......... check OK"},
      {"QORVETTA.TXT a FIFO", [&](NodeFixture& n) { fifo(n, "QORVETTA.TXT"); },
       false, "You are verified!", "QOR FILE......... check OK"},
      {"caller-ID log a FIFO", [&](NodeFixture& n) { fifo(n, "IM.LOG"); }, true,
       "Verification failed.", "IM.LOG file NOT FOUND"},
      {"verifier log a FIFO", [&](NodeFixture& n) { fifo(n, "KALIX001.LOG"); },
       true, "Verification failed.", "KALIX0011.LOG file NOT FOUND"},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a link for another";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFixture node;
    node.WriteStandardNode();
    node.dir.Write("shadow", "root:$6$SECRET-HASH:19000:0:99999:7:::\n");
    c.make(node);
    DoorProcess door(OptionsFor(node));
    Continue(door);  // the banner
    if (c.introduction) Continue(door);
    ASSERT_TRUE(door.WaitFor(kFieldReady)) << Tail(door);
    door.Type("5551234567");
    if (c.result) {
      ASSERT_TRUE(door.WaitFor(c.result)) << Tail(door);
      Continue(door);
    }
    EXPECT_EQ(door.WaitExit(), 0) << Tail(door);
    const std::string seen = WithoutEscapes(door.line_output());
    EXPECT_EQ(seen.find("SECRET"), std::string::npos);
    EXPECT_EQ(seen.find("Phone verification") != std::string::npos,
              c.introduction);
    EXPECT_NE(seen.find("Thank you for using QORVETTA"), std::string::npos);
    EXPECT_FALSE(node.dir.Exists("LINTEL.ERR"));
    const std::vector<std::string> log = node.ReadLines("QORLOG.1");
    EXPECT_NE(std::find(log.begin(), log.end(), c.log), log.end());
  }
}

// A name in DOOR.SYS that would drive the terminal of whoever reads the log
// (a window title, a bell, a C1 control) is logged as visible characters.
TEST_F(HostileNodeTest, ControlCharactersInTheNameAreLoggedVisibly) {
  std::vector<std::string> lines = NodeFixture::DoorSysLines();
  lines[9] =
      "EVIL\x1b]0;owned\x07 NAME\xc2\x9b"
      "2J";
  node_.WriteLines("DOOR.SYS", lines);
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  door.Type("\r");
  EXPECT_EQ(door.WaitExit(), 0);
  const std::vector<std::string> log = node_.ReadLines("QORLOG.1");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "Caller: EVIL^[]0;owned^G NAMEM-^[2J");
}

}  // namespace
}  // namespace qorvetta
