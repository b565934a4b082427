// The door started as Linux BBSes start native doors, one way in at a time:
// standard input and output on a pseudo-terminal or on pipes (DOOR.SYS
// "COM0:STDIO", LF-only), an inherited socket named by DOOR32.SYS or by
// DOOR.SYS "COM0:SOCKETn", and the same sockets speaking telnet. Each way
// runs a whole verified call and a caller who hangs up at the prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The door as each BBS package of docs/linux-bbs.md starts it: the guide's
// own command line (its placeholders filled in for node 1, the door found by
// name in PATH as a BBS finds it), run in the directory the package runs it
// in, with the drop file the package writes where it writes it. The guide
// is read to hold each line as the test runs it, within the package's limit
// on a command line. The drop file comes back byte for byte but for the
// minutes left (DOOR.SYS line 19); DOOR32.SYS is never written.
struct BbsPackage {
  const char* name;
  std::string drop_file;  // relative to the door's directory
  std::vector<std::string> lines;
  std::string eol;
  std::string drop_phone;  // the door's phone-check line
  // The lines of the guide the command comes from, as the guide gives them.
  std::vector<std::string> guide;
  // How the package runs the door: "{door}" stands for the door's directory
  // and "{socket}" for the caller's socket. A first word ending in ".sh" is
  // the guide's wrapper script of that name in the door's directory, its
  // text `wrapper`.
  std::vector<std::string> command;
  std::string runs_in = "";  // relative to the door's directory; "" for it
  bool socket = false;       // the caller's line is a socket, else a pty
  size_t longest = 0;        // the package's limit on a command line; 0: none
  std::string wrapper = "";
  bool telnet = false;  // the door speaks telnet on the socket
};

// The guide, docs/linux-bbs.md.
const std::string& Guide() {
  static const std::string guide =
      SystemFileCopy(std::string(QORVETTA_SOURCE_DIR) + "/docs/linux-bbs.md");
  return guide;
}

// `text` with each "{name}" replaced by its value.
std::string Filled(std::string text, const std::string& door) {
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"{door}", door},
                                                        {"{socket}", "5"}}) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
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
  for (const std::string& line : bbs.guide) {
    EXPECT_NE(Guide().find(line), std::string::npos) << line;
    if (bbs.longest > 0) {
      EXPECT_LE(line.size(), bbs.longest) << line;
    }
  }
  NodeFixture node;
  node.WriteStandardNode();
  node.WriteLines(bbs.drop_file, bbs.lines, bbs.eol);
  node.WriteConfig(bbs.drop_file, "IM.LOG", "KALIX001.LOG", bbs.drop_phone);
  rename((node.dir / "door.cfg").c_str(), (node.dir / "node1.cfg").c_str());
  const std::string drop_file_before = node.dir.Read(bbs.drop_file);
  // A BBS root that holds the door's directory as doors/qorvetta (WWIV's).
  node.dir.Write("bbs/doors/.keep", "");
  ASSERT_EQ(symlink(node.dir.path().c_str(),
                    (node.dir / "bbs/doors/qorvetta").c_str()),
            0);

  DoorProcess::Options o;
  o.node_dir = node.dir / bbs.runs_in;
  node.dir.Write(bbs.runs_in + "/.keep", "");
  for (const std::string& word : bbs.command) {
    o.command.push_back(Filled(word, node.dir.path()));
  }
  if (o.command[0].ends_with(".sh")) {
    node.dir.Write(o.command[0], Filled(bbs.wrapper, node.dir.path()));
    ASSERT_EQ(chmod((node.dir / o.command[0]).c_str(), 0755), 0);
    o.command[0] = node.dir / o.command[0];
  }
  if (bbs.socket) {
    o.line_on_pty = false;
    o.socket_fd = 5;
  } else {
    o.stdio_on_pty = true;
  }
  const std::string enter = bbs.telnet ? "\r\n" : "\r";
  DoorProcess door(o);
  for (int prompt = 0; prompt < 2; ++prompt) {
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type(enter);
  }
  ASSERT_TRUE(door.WaitFor("NUMERIC   ONLY!")) << door.line_output();
  ASSERT_TRUE(door.WaitFor(kFieldReady));
  door.Type("5551234567");
  ASSERT_TRUE(door.WaitFor("You are verified!")) << door.line_output();
  ASSERT_TRUE(door.WaitFor("to Continue"));
  door.Mark();
  door.Type(enter);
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
    const std::string sixty = JoinLines(lines, bbs.eol);
    lines[18] = "59";
    EXPECT_TRUE(after == sixty || after == JoinLines(lines, bbs.eol)) << after;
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
        // Synchronet 3.22a, native, I/O "Standard", DOOR.SYS in the node
        // directory: "COM1:" on line 1 (so /FD), a last call with slashes;
        // and lines of the kind other BBSes write: blanks after the
        // conferences, a lower-case "y". Synchronet runs the command in the
        // Start-up Directory, the door's.
        BbsPackage{
            "SynchronetDoorSys",
            "sbbs/node1/DOOR.SYS",
            DoorSysOn("COM1:", {{17, "01/02/27"}, {23, "1,2,3   "}, {38, "y"}}),
            "\r\n",
            "Y",
            {"`qorvetta node%#.cfg /FD`"},
            {"/usr/bin/env", "qorvetta", "node1.cfg", "/FD"},
            "",
            false,
            100},
        // Synchronet, I/O "Standard", DOOR32.SYS: comm type 0 and handle -1.
        BbsPackage{"SynchronetDoor32Standard",
                   "sbbs/node1/DOOR32.SYS",
                   Door32("-1", "Synchronet BBS 3.22a", "0"),
                   "\r\n",
                   "N",
                   {"`qorvetta node%#.cfg /FD`"},
                   {"/usr/bin/env", "qorvetta", "node1.cfg", "/FD"},
                   "",
                   false,
                   100},
        // Synchronet, I/O "Socket", DOOR32.SYS: comm type 2 and the handle
        // of the socket the door inherits; Synchronet keeps the telnet.
        BbsPackage{"SynchronetDoor32Socket",
                   "sbbs/node1/DOOR32.SYS",
                   Door32("5", "Synchronet BBS 3.22a"),
                   "\r\n",
                   "N",
                   {"`qorvetta node%#.cfg`"},
                   {"/usr/bin/env", "qorvetta", "node1.cfg"},
                   "",
                   true,
                   100},
        BbsPackage{
            "SynchronetLintelSocket",
            "sbbs/node1/DOOR32.SYS",
            Door32("5", "Synchronet BBS 3.22a"),
            "\r\n",
            "N",
            {"`/usr/bin/env LINTEL_SOCKET=%H qorvetta node%#.cfg`"},
            {"/usr/bin/env", "LINTEL_SOCKET={socket}", "qorvetta", "node1.cfg"},
            "",
            true,
            100},
        // Envy 0.1: all 52 lines with the two paths empty, a four-digit
        // year, a placeholder phone (so the phone check is off), in lower
        // case in <temp path>/<node>/. Envy runs the guide's wrapper with
        // the node number, in its own directory, on a pseudo-terminal.
        BbsPackage{"Envy",
                   "envy/temp/1/door.sys",
                   DoorSysOn("COM1:", {{12, "00-0000-0000"},
                                       {13, "00-0000-0000"},
                                       {17, "01-01-1971"},
                                       {33, ""},
                                       {34, ""}}),
                   "\r\n",
                   "N",
                   {"    #!/bin/sh\n"
                    "    cd /srv/bbs/doors/qorvetta || exit 1\n"
                    "    exec qorvetta \"node$1.cfg\" /FD\n"},
                   {"qorvetta.sh", "1"},
                   "envy",
                   false,
                   0,
                   "#!/bin/sh\ncd {door} || exit 1\n"
                   "exec qorvetta \"node$1.cfg\" /FD\n"},
        // Mystic, menu command DD: DOOR.SYS in the node's temp directory.
        BbsPackage{"Mystic",
                   "mystic/temp1/DOOR.SYS",
                   DoorSysOn("COM1:"),
                   "\r\n",
                   "Y",
                   {"/usr/bin/qorvetta /mystic/doors/qorvetta/node%N.cfg /FD"},
                   {"/usr/bin/env", "qorvetta", "{door}/node1.cfg", "/FD"}},
        // ENiGMA 0.5, abracadabra with io stdio: a CR LF DOOR.SYS whose home
        // phone is a placeholder, so the drop-file phone check is off.
        BbsPackage{"Enigma",
                   "enigma/drop/node1/DOOR.SYS",
                   DoorSysOn("COM1:"),
                   "\r\n",
                   "N",
                   {"args: [ \"/srv/enigma/doors/qorvetta/node{node}.cfg\", "
                    "\"/FD\" ]",
                    "cwd: /srv/enigma/doors/qorvetta"},
                   {"/usr/bin/env", "qorvetta", "{door}/node1.cfg", "/FD"}},
        // WWIV 5.9, exec mode STDIO: lower-case drop files in the node's
        // temp; the chain's Filename run by bash in the BBS's root.
        BbsPackage{"Wwiv",
                   "wwiv/e/1/temp/door32.sys",
                   Door32("0", "WWIV 5.9"),
                   "\n",
                   "N",
                   {"`cd doors/qorvetta && exec qorvetta node%N.cfg /FD`"},
                   {"/bin/bash", "-c",
                    "cd doors/qorvetta && exec qorvetta node1.cfg /FD"},
                   "bbs",
                   false,
                   79 + 2},
        // WWIV writes comm type 0 (local) for a telnet caller too: the
        // sysop's /FD names the line.
        BbsPackage{"WwivCommTypeLocal",
                   "wwiv/e/1/temp/door32.sys",
                   Door32("0", "WWIV 5.9", "0"),
                   "\n",
                   "N",
                   {"`cd doors/qorvetta && exec qorvetta node%N.cfg /FD`"},
                   {"/bin/bash", "-c",
                    "cd doors/qorvetta && exec qorvetta node1.cfg /FD"},
                   "bbs",
                   false,
                   79 + 2},
        // WWIV's socket mode: the caller's socket, telnet spoken by the door.
        BbsPackage{"WwivSocket",
                   "wwiv/e/1/temp/door32.sys",
                   Door32("0", "WWIV 5.9", "0"),
                   "\n",
                   "N",
                   {"cd doors/qorvetta && LINTEL_SOCKET=%H LINTEL_TELNET=1 "
                    "exec qorvetta node%N.cfg"},
                   {"/bin/bash", "-c",
                    "cd doors/qorvetta && LINTEL_SOCKET={socket} "
                    "LINTEL_TELNET=1 exec qorvetta node1.cfg"},
                   "bbs",
                   true,
                   79,
                   "",
                   true},
        // mgetty's login.config runs the guide's wrapper on the answered
        // serial line, in mgetty's own directory; the sysop keeps a
        // DOOR.SYS for the node.
        BbsPackage{"Mgetty",
                   "DOOR.SYS",
                   DoorSysOn("COM1:"),
                   "\n",
                   "Y",
                   {"    #!/bin/sh\n"
                    "    cd /srv/qorvetta || exit 1\n"
                    "    exec /usr/bin/qorvetta node1.cfg /FD\n",
                    "*   bbs   -   /srv/qorvetta/node1.sh"},
                   {"node1.sh"},
                   "mgetty",
                   false,
                   0,
                   "#!/bin/sh\ncd {door} || exit 1\n"
                   "exec qorvetta node1.cfg /FD\n"}),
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
  EXPECT_EQ(written, JoinLines(expected, "\n"));
}

}  // namespace
}  // namespace qorvetta
