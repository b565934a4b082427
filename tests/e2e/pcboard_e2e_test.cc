// A PCBoard node through the whole door: PCBOARD.SYS (or USERS.SYS beside
// it), PCBOARD.DAT naming the users file by a DOS path on drive C:, and a
// users file of three records with the caller at record 2. The sysop raises
// the caller's level and sets the "next" flag with Alt-X on the console.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/socket_console.h"
#include "terminal/console_protocol.h"
#include "terminal/local_screen.h"
#include "tests/e2e/door_process.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fixtures/pcboard_test_fixture.h"

namespace qorvetta {
namespace {

const std::string kFieldReady = "\x1b[10;30f\x1b[0;30;40m\x1b[0m";

int MinuteOfDayNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 60 + tm.tm_min;
}
std::string HhMm(int minute_of_day) {
  auto two = [](int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) +
           static_cast<char>('0' + n % 10);
  };
  return two(minute_of_day / 60) + ":" + two(minute_of_day % 60);
}

// PCBOARD.SYS of a remote caller at record 2 on COM1, node 1, logged on
// this minute with 45 minutes left and a blank sysop flag.
std::string PcboardSys(int logon_minute) {
  return Record(128, {{0, "-1"},
                      {2, " 0"},
                      {4, " 0"},
                      {6, "-1"},
                      {8, " "},
                      {9, "-1"},
                      {11, "Y"},
                      {13, "38400"},
                      {18, "38400"},
                      {23, Int16(2)},
                      {25, Pad("JOHN", 15)},
                      {40, Pad("SECRET", 12)},
                      {52, Int16(logon_minute)},
                      {54, Int16(0)},
                      {56, HhMm(logon_minute)},
                      {61, Int16(60)},
                      {63, Int16(100)},
                      {65, Byte(1)},
                      {80, "  AB"},
                      {84, Pad("JOHN DOE", 25)},
                      {109, Int16(45)},
                      {111, Byte(1)},
                      {125, "1"}});
}

// The caller's users-file record of the unit tests, with the name and a
// comment without a leading blank; USERS.SYS below carries the same account.
std::string CallerUsersRecord() {
  return Patched(Record(400, UsersRecordFields()),
                 {{0, Pad("JOHN DOE", 25)}, {123, Pad("A COMMENT", 30)}});
}

// A short (258-byte) USERS.SYS. The most used Linux BBS package writes it
// with version 1530, which would call for the 285-byte record.
std::string UsersSys(int version) {
  return Record(258, {{0, Int16(version)},
                      {39, Byte(0)},
                      {40, Pad("JOHN DOE", 26, '\0')},
                      {66, Pad("SPRINGFIELD", 25, '\0')},
                      {91, Pad("SECRET", 13, '\0')},
                      {104, Pad("555-111-2222", 14, '\0')},
                      {118, Pad("555-333-4444", 14, '\0')},
                      {134, "00:00 "},
                      {140, Byte(1)},
                      {141, "Z"},
                      {145, Int16(50)},
                      {147, Int16(12)},
                      {149, Byte(23)},
                      {150, Int16(7)},
                      {152, Int16(9)},
                      {154, Int32(0)},
                      {158, Pad("A COMMENT", 31, '\0')},
                      {220, Int16(30)},
                      {222, Int16(35065)},  // 1 January 1996
                      {250, Int32(3)},
                      {254, Int32(4)}});
}

struct PcboardCase {
  const char* name;
  std::string drop_file;  // under C:\PCB
  bool users_sys;
  int users_sys_version = 1000;
};

void PrintTo(const PcboardCase& c, std::ostream* os) { *os << c.name; }

class PcboardDoorTest : public ::testing::TestWithParam<PcboardCase> {
 protected:
  void SetUp() override {
    const PcboardCase& c = GetParam();
    node_.WriteStandardNode();
    node_.WriteLines("door.cfg",
                     {"C:\\PCB\\" + c.drop_file, "Test BBS", "Sam", "Sysop",
                      "qorvetta door", "NONE", "NONE", "Y"});
    logon_minute_ = MinuteOfDayNow();
    pcboard_sys_ = PcboardSys(logon_minute_);
    users_ = Record(400, {{0, Pad("OTHER ONE", 25)}}, 1) + CallerUsersRecord() +
             Record(400, {{0, Pad("OTHER THREE", 25)}}, 3);
    node_.dir.Write("pcb/PCBOARD.SYS", pcboard_sys_);
    node_.dir.Write("pcb/USERS", users_);
    node_.dir.Write("pcb/PCBOARD.DAT", PcbDat("value 78"));
    if (c.users_sys) {
      node_.dir.Write("pcb/USERS.SYS", UsersSys(c.users_sys_version));
    }
  }

  DoorProcess::Options Options() const {
    DoorProcess::Options o;
    o.node_dir = node_.dir.path();
    o.args = {node_.dir / "door.cfg"};
    o.env = {{"LINTEL_DRIVE_C", node_.dir.path()}};
    return o;
  }

  static void Continue(DoorProcess& door) {
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    door.Mark();
    door.Type("\r");
  }

  static void RunToPrompt(DoorProcess& door) {
    Continue(door);  // the banner
    ASSERT_TRUE(door.WaitFor("Type your number")) << door.line_output();
    Continue(door);  // QORVETTA.TXT
    ASSERT_TRUE(door.WaitFor(kFieldReady)) << door.line_output();
    door.Mark();
  }

  // The caller passes the drop-file phone check (home phone 555-333-4444).
  static void VerifyAndLeave(DoorProcess& door) {
    door.Type("5553334444");
    ASSERT_TRUE(door.WaitFor("You are verified!")) << door.line_output();
    Continue(door);
    EXPECT_TRUE(door.WaitFor("reloads"));
    EXPECT_EQ(door.WaitExit(), 0);
  }

  // `value` is one of the int16 values `allowed`.
  static bool Int16In(const std::string& record, size_t offset,
                      std::vector<int> allowed) {
    for (int v : allowed) {
      if (record.substr(offset, 2) == Int16(v)) return true;
    }
    return false;
  }

  NodeFixture node_;
  int logon_minute_ = 0;
  std::string pcboard_sys_;
  std::string users_;
};

TEST_P(PcboardDoorTest, SysopKeysReachTheUsersRecordAndPcboardSys) {
  const PcboardCase& c = GetParam();
  DoorProcess::Options o = Options();
  o.console_on_pty = true;
  DoorProcess door(o);
  RunToPrompt(door);

  // Right arrow (level 51), then Alt-X as a terminal sends it: Esc and x.
  const size_t before = door.console_output().size();
  door.SysopType("\x1b[C\x1bx");
  for (int i = 0;
       i < 1000 && door.console_output().find('X', before) == std::string::npos;
       ++i) {
    door.WaitForConsole("\x01", 10ms);  // reads the console meanwhile
  }
  EXPECT_NE(door.console_output().find('X', before), std::string::npos)
      << "the flag was not drawn";
  VerifyAndLeave(door);
  EXPECT_EQ(node_.ReadLines("UPGRADE.OUT"),
            (std::vector<std::string>{"JOHN", "DOE"}));

  // Users file: records 1 and 3 as they were; the caller's with level 51.
  const std::string users = node_.dir.Read("pcb/USERS");
  ASSERT_EQ(users.size(), 1200u);
  EXPECT_EQ(users.substr(0, 400), users_.substr(0, 400));
  EXPECT_EQ(users.substr(800), users_.substr(800));
  EXPECT_EQ(users.substr(400, 400),
            Patched(users_.substr(400, 400), {{107, Byte(51)}}));

  // PCBOARD.SYS: the flag, the minutes used and left; every other byte as
  // PCBoard wrote it.
  const std::string sys = node_.dir.Read("pcb/PCBOARD.SYS");
  ASSERT_EQ(sys.size(), 128u);
  EXPECT_EQ(sys[8], 'X');
  EXPECT_TRUE(Int16In(sys, 54, {0, 1}));
  EXPECT_TRUE(Int16In(sys, 109, {45, 44}));
  EXPECT_EQ(Patched(sys, {{54, Int16(0)}, {109, Int16(45)}}),
            Patched(pcboard_sys_, {{8, "X"}}));

  if (c.users_sys) {
    // USERS.SYS: marked updated, with the new level.
    EXPECT_EQ(node_.dir.Read("pcb/USERS.SYS"),
              Patched(UsersSys(c.users_sys_version),
                      {{39, Byte(1)}, {145, Int16(51)}}));
  }
}

// The local screen as a sysop's terminal attached to the console socket
// sees it; sends keys as PC key texts.
class AttachedConsole {
 public:
  explicit AttachedConsole(const std::string& socket) {
    for (int i = 0; i < 1000 && fd_ < 0; ++i) {
      fd_ = ConnectConsoleSocket(socket);
      if (fd_ < 0) usleep(5000);
    }
    if (fd_ >= 0) Send(MessageType::kAttach, EncodeSize(25, 80));
  }
  ~AttachedConsole() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  void Key(const std::string& key) { Send(MessageType::kKey, key); }

  Cell At(int row, int column) const {
    return image_.cells[static_cast<size_t>((row - 1) * LocalScreen::kColumns +
                                            column - 1)];
  }
  // Follows the screen until the cell at row 24, column 74 holds `ch`.
  bool WaitForFlag(char ch) {
    for (int i = 0; i < 1500; ++i) {
      if (screen_seen_ && At(24, 74).ch == static_cast<uint8_t>(ch) &&
          StatusDrawn()) {
        return true;
      }
      Pump();
    }
    return false;
  }

 private:
  bool StatusDrawn() const {
    std::string row;
    for (int col = 1; col <= 80; ++col)
      row += static_cast<char>(At(24, col).ch);
    return row.find("QORVETTA") != std::string::npos;
  }
  void Send(MessageType type, const std::string& payload) {
    const std::string bytes = EncodeMessage(type, payload);
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    (void)n;
  }
  void Pump() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) return;
    char buffer[65536];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    reader_.Append(std::string_view(buffer, static_cast<size_t>(n)));
    while (std::optional<Message> m = reader_.Next()) {
      if (ApplyScreenMessage(*m, image_)) screen_seen_ = true;
    }
  }

  int fd_ = -1;
  MessageReader reader_;
  ScreenImage image_;
  bool screen_seen_ = false;
};

TEST_P(PcboardDoorTest, TheFlagShowsBlinkingAtColumn74AndAltXTogglesIt) {
  DoorProcess::Options o = Options();
  const std::string socket = node_.dir / "console.sock";
  o.env["LINTEL_CONSOLE"] = "listen:" + socket;
  DoorProcess door(o);
  AttachedConsole console(socket);
  ASSERT_TRUE(console.connected());
  RunToPrompt(door);

  ASSERT_TRUE(console.WaitForFlag(' '));
  console.Key(std::string("\0-", 2));  // Alt-X
  ASSERT_TRUE(console.WaitForFlag('X'));
  EXPECT_EQ(console.At(24, 74).attr, Attribute(16, 7));  // blinking black
  console.Key(std::string("\0-", 2));
  ASSERT_TRUE(console.WaitForFlag(' '));
  console.Key(std::string("\0-", 2));
  ASSERT_TRUE(console.WaitForFlag('X'));

  VerifyAndLeave(door);
  EXPECT_EQ(node_.dir.Read("pcb/PCBOARD.SYS")[8], 'X');
}

// The drop file may carry a line feed and escape sequences in the caller's
// name (PCBOARD.SYS, or USERS.SYS where the door takes the name from it):
// the activity log shows them as visible characters on the caller's own
// line.
TEST_P(PcboardDoorTest, ControlCharactersInTheNameDoNotTurnTheLog) {
  const PcboardCase& c = GetParam();
  const std::string evil = "EVIL\nLINE\x1b]0;x\x07\x9b";
  if (c.users_sys) {
    node_.dir.Write("pcb/USERS.SYS", Patched(UsersSys(c.users_sys_version),
                                             {{40, Pad(evil, 26, '\0')}}));
  } else {
    std::string sys = pcboard_sys_;
    sys.replace(84, 25, Pad(evil, 25));
    node_.dir.Write("pcb/PCBOARD.SYS", sys);
  }
  DoorProcess door(Options());
  RunToPrompt(door);
  door.Type("\r");  // an empty entry ends the door
  EXPECT_EQ(door.WaitExit(), 0);
  const std::vector<std::string> log = node_.ReadLines("QORLOG.1");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "Caller: EVIL^JLINE^[]0;x^GM-^[");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PcboardDoorTest,
    ::testing::Values(PcboardCase{"PcboardSys", "PCBOARD.SYS", false},
                      PcboardCase{"UsersSys", "USERS.SYS", true},
                      PcboardCase{"ShortUsersSysOfVersion1530", "USERS.SYS",
                                  true, 1530}),
    [](const ::testing::TestParamInfo<PcboardCase>& p) {
      return std::string(p.param.name);
    });

}  // namespace
}  // namespace qorvetta
