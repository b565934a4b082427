// The node check and the door agree. For each way a sysop breaks a node,
// `qorvetta --check` is started exactly as the BBS starts the door (the same
// command line, environment, descriptors, standard input and output, and
// user), and then the door itself, with a caller who answers every prompt
// and types a number that passes every check. The check must call the node
// ready exactly when that caller is verified (Upgrade.bat runs with the
// caller's name), and say why when it is not.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// A node as a case leaves it, and how the BBS starts the door on it.
struct Node {
  NodeFixture& fixture;
  DoorProcess::Options& options;
  std::vector<std::function<void()>>& cleanups;  // run after both runs

  std::string operator/(const std::string& name) const {
    return fixture.dir / name;
  }
  void Link(const std::string& name, const std::string& to) const {
    fixture.dir.Write(to, "");
    ASSERT_EQ(symlink(to.c_str(), (*this / name).c_str()), 0);
  }
  void Chmod(const std::string& name, mode_t mode) const {
    ASSERT_EQ(chmod((*this / name).c_str(), mode), 0);
  }
  // The node belongs to the BBS's user, nobody, and the door runs as it.
  void RunAsNobody() const {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(fixture.dir.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(fixture.dir.path().c_str(), kNobody, kNobody), 0);
    options.run_as_uid = kNobody;
  }
  void GiveToRoot(const std::string& name, mode_t mode) const {
    ASSERT_EQ(chown((*this / name).c_str(), 0, 0), 0);
    Chmod(name, mode);
  }
  void Local() const {
    fixture.WriteConfig("DOOR.SYS", "IM.LOG", "KALIX001.LOG", "N");
    options.args.push_back("LOCAL");
    options.line_on_pty = false;
    options.env["LINTEL_CONSOLE"] = "";
  }
  // The register holds a number, and is root's with `mode`.
  void RootsRegister(mode_t mode) const {
    fixture.dir.Write("QORUSED.DAT", "5550001111     ");
    RunAsNobody();
    GiveToRoot("QORUSED.DAT", mode);
  }
  // The directory takes no new file; `files` are there, the door's to write.
  void Closed(const std::vector<std::string>& files) const {
    for (const std::string& name : files) fixture.dir.Write(name, "");
    RunAsNobody();
    Chmod(".", 0555);
    const std::string dir = fixture.dir.path();
    cleanups.push_back([dir] { chmod(dir.c_str(), 0755); });
  }
  void Upgrade(const std::string& first_line) const {
    fixture.dir.Write("Upgrade.bat", first_line + "\n" + kRecordUpgradeWords);
  }
};

struct AgreementCase {
  const char* name;
  bool root;  // the case needs root (another user's rights, a mount)
  std::function<void(const Node&)> make;
  bool ready;        // the verdict both must give
  const char* says;  // in the check's report: why
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

// Waits for `text` after the mark, giving up early once the door has ended.
bool Await(DoorProcess& door, std::string_view text) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    if (door.WaitFor(text, 50ms)) return true;
    if (door.Ended(0ms)) return door.WaitFor(text, 0ms);
    if (std::chrono::steady_clock::now() >= end) return false;
  }
}

// The caller's side of a call: each prompt answered, the number typed when
// the door asks for it. In local mode the caller is the sysop at the
// console, which draws only what changed.
void Call(DoorProcess& door, bool local) {
  const std::vector<std::pair<std::string, std::string>> steps =
      local ? std::vector<std::pair<std::string, std::string>>{{"to Continue",
                                                                "\r"},
                                                               {"Phone "
                                                                "verification",
                                                                "\r"},
                                                               {"ONLY!",
                                                                "5551234567"},
                                                               {"verified!",
                                                                "\r"}}
            : std::vector<std::pair<std::string, std::string>>{
                  {"to Continue", "\r"},
                  {"Type your number", ""},
                  {"to Continue", "\r"},
                  {kFieldReady, "5551234567"},
                  {"to Continue", "\r"}};
  for (const auto& [wait_for, keys] : steps) {
    if (!Await(door, wait_for)) return;
    if (keys.empty()) continue;  // the screen the next prompt is on
    door.Mark();
    door.Type(keys);
  }
}

class NodeCheckAgreementTest : public ::testing::TestWithParam<AgreementCase> {
 protected:
  void TearDown() override {
    for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it) (*it)();
  }

  NodeFixture fixture_;
  TempDir reports_;
  std::vector<std::function<void()>> cleanups_;
};

TEST_P(NodeCheckAgreementTest, CheckIsReadyExactlyWhenACallerIsVerified) {
  const AgreementCase& c = GetParam();
  if (c.root && geteuid() != 0) {
    GTEST_SKIP() << "needs root: another user's rights, or a mount";
  }
  fixture_.WriteStandardNode();
  DoorProcess::Options options = OptionsFor(fixture_);
  c.make(Node{fixture_, options, cleanups_});
  if (HasFatalFailure()) return;
  // Local mode: the report, and the caller, on the sysop's terminal.
  const bool local = std::find(options.args.begin(), options.args.end(),
                               "LOCAL") != options.args.end();

  // The check, started as the door will be; its report on its standard
  // output (the sysop's terminal in local mode).
  DoorProcess::Options check_options = options;
  check_options.args.insert(check_options.args.begin(), "--check");
  const std::string report_file = reports_ / "report";
  reports_.Write("report", "");
  ASSERT_EQ(chmod(reports_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(report_file.c_str(), 0666), 0);
  if (!options.stdio_on_pty) check_options.stdout_path = report_file;
  std::string report;
  int check_status = -1;
  {
    DoorProcess check(check_options);
    check_status = check.WaitExit(30s);
    report =
        options.stdio_on_pty ? check.line_output() : reports_.Read("report");
  }
  ASSERT_TRUE(check_status == 0 || check_status == 1) << report;

  DoorProcess door(options);
  Call(door, local);
  // A local door that nobody can answer runs on: it is stopped.
  door.WaitExit(local ? 3s : 20s);
  const bool verified = !fixture_.dir.Read("UPGRADE.OUT").empty();
  const std::vector<std::string> error_log = fixture_.ReadLines("LINTEL.ERR");

  std::string door_verdict = verified ? "verified" : "not verified";
  for (const std::string& line : error_log) door_verdict += " / " + line;
  std::printf("| %s | %s | %s |\n", c.name,
              check_status == 0 ? "ready" : "not ready", door_verdict.c_str());
  EXPECT_EQ(check_status == 0, verified) << report << "\n" << Tail(door);
  EXPECT_EQ(verified, c.ready) << report << "\n" << Tail(door);
  EXPECT_NE(report.find(c.says), std::string::npos) << report;
}

// Fills the node's file system: the node directory becomes a small tmpfs of
// its own, filled to the last block.
void OnAFullDisk(const Node& n) {
  const std::string dir = n.fixture.dir.path();
  ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0700"), 0)
      << "mount: " << std::strerror(errno);
  n.cleanups.push_back([dir] { umount2(dir.c_str(), MNT_DETACH); });
  n.fixture.WriteStandardNode();
  FILE* fill = std::fopen((n / "fill").c_str(), "w");
  ASSERT_NE(fill, nullptr);
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), fill) == block.size() &&
         std::fflush(fill) == 0) {
  }
  std::fclose(fill);
}

const AgreementCase kCases[] = {
    {"ReadyNode", false, [](const Node&) {}, true, "The node is ready."},
    {"ActivityLogALink", false,
     [](const Node& n) { n.Link("QORLOG.1", "elsewhere.log"); }, false,
     "the door cannot open its activity log QORLOG.1"},
    {"ActivityLogAFifo", false,
     [](const Node& n) {
       ASSERT_EQ(mkfifo((n / "QORLOG.1").c_str(), 0644), 0);
     },
     false, "the door cannot open its activity log QORLOG.1"},
    {"RegisterALink", false,
     [](const Node& n) { n.Link("QORUSED.DAT", "elsewhere.dat"); }, false,
     "the door cannot open its register QORUSED.DAT"},
    {"RegisterLogALink", false,
     [](const Node& n) { n.Link("QORUSED.LOG", "elsewhere.log"); }, true,
     "WARNING: the door cannot open its register log QORUSED.LOG"},
    {"ErrorLogALink", false,
     [](const Node& n) { n.Link("LINTEL.ERR", "elsewhere.err"); }, true,
     "WARNING: the door cannot open its error log LINTEL.ERR"},
    {"RegisterNotTheDoorUsers", true,
     [](const Node& n) { n.RootsRegister(0600); }, false,
     "the door cannot open its register QORUSED.DAT"},
    {"RegisterReadOnlyForTheDoorsUser", true,
     [](const Node& n) { n.RootsRegister(0644); }, false,
     "the door cannot open its register QORUSED.DAT"},
    {"DirectoryTakesNoNewFileNoRegisterLog", true,
     [](const Node& n) {
       n.Closed({"QORLOG.1", "QORUSED.DAT", "UPGRADE.OUT"});
     },
     true, "WARNING: the door cannot open its register log QORUSED.LOG"},
    {"DirectoryTakesNoNewFileEveryFileThere", true,
     [](const Node& n) {
       n.Closed({"QORLOG.1", "QORUSED.DAT", "QORUSED.LOG", "UPGRADE.OUT"});
     },
     true, "WARNING: the door cannot open its error log LINTEL.ERR"},
    {"DropFileReadOnlyForTheDoorsUser", true,
     [](const Node& n) {
       n.RunAsNobody();
       n.GiveToRoot("DOOR.SYS", 0644);
     },
     true, "WARNING: the door cannot write the drop file back"},
    {"DiskFull", true, OnAFullDisk, false,
     "No space left on device; error 61 (Disk Full) at 101"},
    {"SocketNotOpen", false,
     // A number far above any descriptor the test's own runner may leave
     // open to its children (a lock held by the shell that started it).
     [](const Node& n) { n.options.env["LINTEL_SOCKET"] = "213"; }, false,
     "descriptor 213 (LINTEL_SOCKET): no descriptor of that number is open"},
    {"SocketNotASocket", false,
     [](const Node& n) { n.options.env["LINTEL_SOCKET"] = "0"; }, false,
     "descriptor 0 (LINTEL_SOCKET): not a socket"},
    {"SocketConnected", false,
     [](const Node& n) {
       n.options.socket_fd = 9;
       n.options.env["LINTEL_SOCKET"] = "9";
     },
     true, "descriptor 9 (LINTEL_SOCKET): a connected stream socket"},
    {"LocalWithoutATerminal", false, [](const Node& n) { n.Local(); }, false,
     "in local mode the console is the only screen and keyboard"},
    {"LocalOnTheSysopsTerminal", false,
     [](const Node& n) {
       n.Local();
       n.options.stdio_on_pty = true;
     },
     true, "the door's own standard input and output, a terminal"},
    {"UpgradeUnderBash", false, [](const Node& n) { n.Upgrade("#!/bin/bash"); },
     true, "runs as: /bin/bash"},
    {"UpgradeInterpreterMissing", false,
     [](const Node& n) { n.Upgrade("#!/usr/local/bin/no-such-shell"); }, false,
     "runs under /usr/local/bin/no-such-shell, which does not exist"},
    {"UpgradeInterpreterNotExecutable", false,
     [](const Node& n) {
       n.fixture.dir.Write("sh-copy", SystemFileCopy("/bin/sh"));
       n.Chmod("sh-copy", 0644);
       n.Upgrade("#!" + (n / "sh-copy"));
     },
     false, "sh-copy, which cannot be run: Permission denied"},
    {"UpgradeMissing", false,
     [](const Node& n) { ASSERT_EQ(unlink((n / "Upgrade.bat").c_str()), 0); },
     false, "Upgrade.bat is not here"},
    {"UpgradeUnreadableForTheDoorsUser", true,
     [](const Node& n) {
       n.RunAsNobody();
       n.GiveToRoot("Upgrade.bat", 0600);
     },
     false, "Upgrade.bat cannot be read"},
    {"ResultScreensMissing", false,
     [](const Node& n) {
       for (const char* name : {"QOROK.TXT", "QORNG.TXT"}) {
         ASSERT_EQ(unlink((n / name).c_str()), 0);
       }
     },
     true, "WARNING: QOROK.TXT is not here: a verified caller is never told"},
    {"VerifierAndRegisterOff", false,
     [](const Node& n) { n.fixture.WriteConfig("DOOR.SYS", "IM.LOG", "NONE"); },
     true, "line 7's NONE switches both off"},
    {"ConsoleDeviceMissing", false,
     [](const Node& n) { n.options.env["LINTEL_CONSOLE"] = n / "no-such-tty"; },
     true, "no-such-tty (LINTEL_CONSOLE) does not exist"},
};

INSTANTIATE_TEST_SUITE_P(Table, NodeCheckAgreementTest,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AgreementCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace qorvetta
