// The door started as Linux BBSes start native doors, one way in at a time:
// standard input and output on a pseudo-terminal or on pipes (DOOR.SYS
// "COM0:STDIO", LF-only), an inherited socket named by DOOR32.SYS or by
// DOOR.SYS "COM0:SOCKETn", and the same sockets speaking telnet. Each way
// runs a whole verified call and a caller who hangs up at the prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fixtures/sample_drop_files.h"

namespace qorvetta {
namespace {

using namespace std::string_literals;

constexpr int kSocketFd = 5;

enum class DropFile {
  kDoorSysStdio,
  kDoorSysSocket,
  kDoor32Stdio,
  kDoor32Socket
};
enum class Carrier { kPty, kPipes, kSocket };

struct WayIn {
  const char* name;
  DropFile drop_file;
  Carrier carrier;
  bool telnet;
};

class LinuxBbsTest : public ::testing::TestWithParam<WayIn> {
 protected:
  void SetUp() override {
    node_.WriteStandardNode();
    const WayIn& way = GetParam();
    std::vector<std::string> door_sys = NodeFixture::DoorSysLines();
    switch (way.drop_file) {
      case DropFile::kDoorSysStdio:
      case DropFile::kDoorSysSocket:
        door_sys[0] = way.drop_file == DropFile::kDoorSysStdio
                          ? "COM0:STDIO"
                          : "COM0:SOCKET" + std::to_string(kSocketFd);
        node_.WriteLines("DOOR.SYS", door_sys, "\n");  // as Linux BBSes do
        break;
      case DropFile::kDoor32Stdio:
      case DropFile::kDoor32Socket:
        node_.WriteLines("DOOR32.SYS",
                         {"2",
                          way.drop_file == DropFile::kDoor32Stdio
                              ? "-1"
                              : std::to_string(kSocketFd),
                          "38400", "Test BBS 1.0", "7", "JOHN Q PUBLIC", "JQP",
                          "50", "60", "1", "1"},
                         "\n");
        // DOOR32.SYS carries no phone number to compare.
        node_.WriteConfig("DOOR32.SYS", "IM.LOG", "KALIX001.LOG", "N");
        break;
    }
    drop_file_before_ = DropFileBytes();
  }

  std::string DropFileBytes() {
    const DropFile d = GetParam().drop_file;
    return node_.dir.Read(d == DropFile::kDoorSysStdio ||
                                  d == DropFile::kDoorSysSocket
                              ? "DOOR.SYS"
                              : "DOOR32.SYS");
  }

  std::unique_ptr<DoorProcess> Start() {
    const WayIn& way = GetParam();
    DoorProcess::Options o;
    o.node_dir = node_.dir.path();
    o.args = {node_.dir / "door.cfg"};  // no "/FD": the drop file says it
    o.line_on_pty = false;
    o.stdio_on_pty = way.carrier == Carrier::kPty;
    o.stdio_on_pipes = way.carrier == Carrier::kPipes;
    if (way.carrier == Carrier::kSocket) o.socket_fd = kSocketFd;
    if (way.telnet) o.env["LINTEL_TELNET"] = "1";
    return std::make_unique<DoorProcess>(o);
  }

  // The caller's Enter key: a telnet client sends CR LF or CR NUL.
  std::string Enter(int n = 0) const {
    if (!GetParam().telnet) return "\r";
    return n % 2 == 0 ? "\r\n" : "\r\0"s;
  }

  // The number as the caller types it; a telnet client negotiates in the
  // middle of it, with 255 bytes inside a window-size subnegotiation.
  std::string Number() const {
    if (!GetParam().telnet) return "5551234567";
    return "555"
           "\xff\xfb\x1f"  // WILL NAWS
           "12"
           "\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0"s  // NAWS 255 x 25
           +
           "34"
           "\xff\xfd\x01"  // DO ECHO
           "5\xff\xf1"     // NOP
           "67";
  }

  void Continue(DoorProcess& door, int n) {
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type(Enter(n));
  }

  std::unique_ptr<DoorProcess> StartAtPrompt() {
    auto door = Start();
    Continue(*door, 0);  // the banner
    EXPECT_TRUE(door->WaitFor("Type your number")) << door->line_output();
    Continue(*door, 1);  // QORVETTA.TXT
    EXPECT_TRUE(door->WaitFor("NUMERIC   ONLY!")) << door->line_output();
    // The door empties its input after drawing the field; the input
    // routine's empty prompt (black, at the field) comes after that, so keys
    // typed from then on are read.
    EXPECT_TRUE(door->WaitFor(kFieldReady)) << door->line_output();
    door->Mark();
    return door;
  }

  NodeFixture node_;
  std::string drop_file_before_;
};

TEST_P(LinuxBbsTest, CallerIsVerifiedOverTheLineTheBbsHandedOver) {
  auto door = StartAtPrompt();
  door->Type(Number());
  ASSERT_TRUE(door->WaitFor("You are verified!")) << door->line_output();
  if (GetParam().telnet) {
    // Echo, go-ahead suppressed, and binary both ways.
    EXPECT_EQ(
        door->line_output().substr(0, 12),
        std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00", 12));
    // The client's WILL NAWS in the middle of the number is refused.
    EXPECT_NE(door->line_output().find("\xff\xfe\x1f"), std::string::npos);
  }
  Continue(*door, 2);
  EXPECT_TRUE(door->WaitFor("reloads"));
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  EXPECT_EQ(node_.ReadLines("UPGRADE.OUT"),
            (std::vector<std::string>{"JOHN", "Q", "PUBLIC"}));

  const DropFile d = GetParam().drop_file;
  if (d == DropFile::kDoor32Stdio || d == DropFile::kDoor32Socket) {
    EXPECT_EQ(DropFileBytes(), drop_file_before_);  // never written back
  } else {
    std::vector<std::string> lines = node_.ReadLines("DOOR.SYS");
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0],
              d == DropFile::kDoorSysStdio ? "COM0:STDIO" : "COM0:SOCKET5");
  }
}

TEST_P(LinuxBbsTest, HangUpAtThePromptEndsTheDoor) {
  auto door = StartAtPrompt();
  door->Type("555");
  door->HangUp();
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "");
  EXPECT_FALSE(node_.dir.Exists("UPGRADE.OUT"));
}

INSTANTIATE_TEST_SUITE_P(
    WaysIn, LinuxBbsTest,
    ::testing::Values(WayIn{"StdioMarkerOnPty", DropFile::kDoorSysStdio,
                            Carrier::kPty, false},
                      WayIn{"StdioMarkerOnPipes", DropFile::kDoorSysStdio,
                            Carrier::kPipes, false},
                      WayIn{"Door32NoHandleOnPty", DropFile::kDoor32Stdio,
                            Carrier::kPty, false},
                      WayIn{"Door32Socket", DropFile::kDoor32Socket,
                            Carrier::kSocket, false},
                      WayIn{"SocketMarker", DropFile::kDoorSysSocket,
                            Carrier::kSocket, false},
                      WayIn{"Door32TelnetSocket", DropFile::kDoor32Socket,
                            Carrier::kSocket, true},
                      WayIn{"TelnetSocketMarker", DropFile::kDoorSysSocket,
                            Carrier::kSocket, true}),
    [](const ::testing::TestParamInfo<WayIn>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace qorvetta

namespace qorvetta {
namespace {

// The door as each BBS package starts a native Linux door on a
// pseudo-terminal, with the drop file it writes where it writes it and the
// command line of docs/linux-bbs.md (its placeholders filled in for node 1).
// The drop file comes back byte for byte but for the minutes left (DOOR.SYS
// line 19); DOOR32.SYS is never written.
struct BbsPackage {
  const char* name;
  std::string drop_file;  // relative to the node fixture's directory
  std::vector<std::string> lines;
  std::string eol;
  std::string drop_phone;  // the door's phone-check line
  // Envy runs a script of the door's directory, in its own directory, with
  // the node number as its only argument: the wrapper the guide gives.
  bool wrapper = false;
};

std::string Joined(const std::vector<std::string>& lines,
                   const std::string& eol) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + eol;
  return bytes;
}

std::vector<std::string> Door32(std::string handle, std::string bbs,
                                std::string comm_type = "2") {
  return {std::move(comm_type),
          std::move(handle),
          "38400",
          std::move(bbs),
          "7",
          "JOHN Q PUBLIC",
          "JQP",
          "50",
          "60",
          "1",
          "1"};
}

class BbsPackageTest : public ::testing::TestWithParam<BbsPackage> {};

TEST_P(BbsPackageTest, CallerIsVerifiedAndTheDropFileComesBackAsWritten) {
  const BbsPackage& bbs = GetParam();
  NodeFixture node;
  node.WriteStandardNode();
  node.WriteLines(bbs.drop_file, bbs.lines, bbs.eol);
  node.WriteConfig(bbs.drop_file, "IM.LOG", "KALIX001.LOG", bbs.drop_phone);
  rename((node.dir / "door.cfg").c_str(), (node.dir / "node1.cfg").c_str());
  const std::string drop_file_before = node.dir.Read(bbs.drop_file);

  DoorProcess::Options o;
  o.node_dir = node.dir.path();
  o.args = {node.dir / "node1.cfg", "/FD"};
  o.stdio_on_pty = true;
  if (bbs.wrapper) {
    node.dir.Write("qorvetta.sh", "#!/bin/sh\ncd '" + node.dir.path() +
                                      "' || exit 1\nexec '" + DoorBinary() +
                                      "' \"node$1.cfg\" /FD\n");
    chmod((node.dir / "qorvetta.sh").c_str(), 0755);
    o.binary = node.dir / "qorvetta.sh";
    o.args = {"1"};
    o.node_dir = node.dir / "envy";
  }
  DoorProcess door(o);
  for (int prompt = 0; prompt < 2; ++prompt) {
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type("\r");
  }
  ASSERT_TRUE(door.WaitFor("NUMERIC   ONLY!")) << door.line_output();
  ASSERT_TRUE(door.WaitFor(kFieldReady));
  door.Type("5551234567");
  ASSERT_TRUE(door.WaitFor("You are verified!")) << door.line_output();
  ASSERT_TRUE(door.WaitFor("to Continue"));
  door.Mark();
  door.Type("\r");
  EXPECT_TRUE(door.WaitFor("reloads"));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(node.dir.Read("QORUSED.DAT"), "5551234567     ");
  EXPECT_EQ(node.ReadLines("QORLOG.1").at(1), "Caller: JOHN Q PUBLIC");

  const std::string after = node.dir.Read(bbs.drop_file);
  if (bbs.lines.size() < 19) {
    EXPECT_EQ(after, drop_file_before);
  } else {
    // A minute of the clock may pass during the call.
    std::vector<std::string> lines = bbs.lines;
    lines[18] = "60";
    const std::string sixty = Joined(lines, bbs.eol);
    lines[18] = "59";
    EXPECT_TRUE(after == sixty || after == Joined(lines, bbs.eol)) << after;
  }
}

std::vector<std::string> DoorSysOn(
    std::string line1, std::vector<std::pair<int, std::string>> changes = {}) {
  std::vector<std::string> lines = NodeFixture::DoorSysLines();
  lines[0] = std::move(line1);
  return WithLines(lines, std::move(changes));
}

INSTANTIATE_TEST_SUITE_P(
    Packages, BbsPackageTest,
    ::testing::Values(
        // Synchronet, I/O "Standard": DOOR32.SYS in the node directory with
        // its own socket number, which a standard-I/O door does not inherit.
        BbsPackage{"Synchronet", "sbbs/node1/DOOR32.SYS",
                   Door32("1234", "Synchronet BBS 3.19b"), "\r\n", "N"},
        // Synchronet, native, I/O "Standard", DOOR.SYS in the node
        // directory: "COM1:" on line 1 (so /FD), a last call with slashes;
        // and lines of the kind other BBSes write: blanks after the
        // conferences, a lower-case "y".
        BbsPackage{
            "SynchronetDoorSys", "sbbs/node1/DOOR.SYS",
            DoorSysOn("COM1:", {{17, "01/02/27"}, {23, "1,2,3   "}, {38, "y"}}),
            "\r\n", "Y"},
        // Envy: all 52 lines with the two paths empty, a four-digit year,
        // a placeholder phone (so the phone check is off), in lower case in
        // <temp path>/<node>/; the door on an 80 x 24 pseudo-terminal.
        BbsPackage{"Envy", "envy/temp/1/door.sys",
                   DoorSysOn("COM1:", {{12, "00-0000-0000"},
                                       {13, "00-0000-0000"},
                                       {17, "01-01-1971"},
                                       {33, ""},
                                       {34, ""}}),
                   "\r\n", "N", true},
        // Mystic, menu command DD: DOOR.SYS in the node's temp directory.
        BbsPackage{"Mystic", "mystic/temp1/DOOR.SYS", DoorSysOn("COM1:"),
                   "\r\n", "Y"},
        // ENiGMA 0.5, abracadabra with io stdio: a CR LF DOOR.SYS whose home
        // phone is a placeholder, so the drop-file phone check is off.
        BbsPackage{"Enigma", "enigma/drop/node1/DOOR.SYS", DoorSysOn("COM1:"),
                   "\r\n", "N"},
        // WWIV, exec mode STDIO: lower-case drop files in the node's temp.
        BbsPackage{"Wwiv", "wwiv/e/1/temp/door32.sys", Door32("0", "WWIV 5.9"),
                   "\n", "N"},
        // WWIV writes comm type 0 (local) for a telnet caller too: the
        // sysop's /FD names the line.
        BbsPackage{"WwivCommTypeLocal", "wwiv/e/1/temp/door32.sys",
                   Door32("0", "WWIV 5.9", "0"), "\n", "N"},
        // mgetty's login.config runs the door on the answered serial line;
        // the sysop keeps a DOOR.SYS for the node.
        BbsPackage{"Mgetty", "DOOR.SYS", DoorSysOn("COM1:"), "\n", "Y"}),
    [](const ::testing::TestParamInfo<BbsPackage>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace qorvetta

namespace qorvetta {
namespace {

// DOOR.SYS as WWIV 5.9 writes it for a first call: 52 lines ended by LF
// only, "COM1" on line 1 (so the chain's command line needs /FD) and
// "Never." on line 17. WWIV's STDIO mode relays a pseudo-terminal and stops
// relaying when the door exits.
TEST(WwivDoorSysTest, ComesBackAsWwivWroteItWithTheGoodbyeWhole) {
  NodeFixture node;
  node.WriteStandardNode();
  std::vector<std::string> lines = NodeFixture::DoorSysLines();
  lines[0] = "COM1";
  lines[16] = "Never.";
  node.WriteLines("DOOR.SYS", lines, "\n");
  DoorProcess::Options o = OptionsFor(node);
  o.args.push_back("/FD");
  o.stdio_on_pty = true;
  DoorProcess door(o);
  RunToNumberPrompt(door);
  Verify(door);
  EXPECT_EQ(door.RelayUntilExit(64, 10ms), 0);
  EXPECT_TRUE(WithoutEscapes(door.line_output())
                  .ends_with("Please wait while Test BBS reloads. \r\n"));

  const std::string written = node.dir.Read("DOOR.SYS");
  EXPECT_EQ(written.find('\r'), std::string::npos) << "LF only";
  std::vector<std::string> expected = lines;
  std::vector<std::string> now;
  for (size_t start = 0, end;
       (end = written.find('\n', start)) != std::string::npos;
       start = end + 1) {
    now.push_back(written.substr(start, end - start));
  }
  ASSERT_EQ(now.size(), 52u) << written;
  EXPECT_EQ(now[16], "Never.");
  // Only the minutes left change: a minute may have passed.
  EXPECT_TRUE(now[18] == "60" || now[18] == "59") << now[18];
  expected[18] = now[18];
  EXPECT_EQ(written, Joined(expected, "\n"));
}

}  // namespace
}  // namespace qorvetta
