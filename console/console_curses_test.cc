// The real console on a pseudo-terminal: what reaches the terminal, which
// keys come back, and that the terminal is put back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include "console/open_console.h"
#include "platform/environment.h"
#include "platform/terminal_restore.h"
#include "terminal/local_screen.h"

namespace qorvetta {
namespace {

// Long enough for any machine; only reached when a test is failing.
constexpr int kPatienceMs = 5000;

// An extended key is two bytes, NUL then the scan code: Ext(0x48) gives "\0H". The count
// constructor is needed because a plain "\0" literal would convert to an empty string.
std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// Compares the flag words and control characters one by one; line speeds are left out.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The test plays the terminal through master_ and holds slave_ open beside the console's own
// descriptor. That keeps the pair alive after the console closes its end, so output can still be
// read and settings compared.
class PtyConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenPty(25, 80); }

  // Tests that need another size call this by hand and then OpenPty(), which fills both
  // descriptors again for the framework's own TearDown().
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  void OpenPty(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, &size), 0);
    name_ = name;
    // The baseline must be taken before a console opens the terminal and changes its settings.
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }

  // The slave's path goes in as LINTEL_CONSOLE, so OpenConsole opens a descriptor of its own and
  // standard input and output are not considered.
  std::unique_ptr<Console> Open(const std::string& term = "xterm") {
    MapEnvironment env({{"LINTEL_CONSOLE", name_}, {"TERM", term}});
    return OpenConsole(env, true);
  }

  // Settings belong to the terminal, not to a descriptor, so slave_ shows what the console set
  // through its own.
  termios Settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // What the console has written since the last call, read until `needle`
  // shows up (or the terminal stays silent too long).
  std::string ReadUntil(std::string_view needle) {
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(kPatienceMs);
    // The search covers everything gathered so far, so a needle split between two reads is still
    // found.
    while (output_.find(needle) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<size_t>(n));
    }
    std::string out;
    // Hands over everything, even bytes past the needle, so the next call sees only later output.
    // After a timeout the partial text comes back, which is why callers search the result again.
    out.swap(output_);
    return out;
  }

  // Types `bytes` on the terminal and returns the first key the console
  // reads.
  std::string KeyFor(Console& console, const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < give_up) {
      pollfd p{console.WaitFd(), POLLIN, 0};
      // The result is ignored on purpose: ReadKey() is tried even after a quiet 100 ms, and a
      // WaitFd() of -1 merely makes poll sleep.
      poll(&p, 1, 100);
      std::string key = console.ReadKey();
      if (!key.empty()) return key;
    }
    return "(no key)";
  }

  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  termios original_{};
  std::string output_;
};

TEST_F(PtyConsoleTest, DrawsGlyphsAndThenOnlyWhatChanged) {
  auto console = Open();
  ASSERT_GE(console->WaitFd(), 0) << "fell back to headless";
  LocalScreen screen;
  // A cell is a PC character code and an attribute, background in the high four bits and
  // foreground in the low four: 0x1F is background 1 (blue), foreground 15 (white).
  screen.PutCell(1, 1, Cell{0xC9, 0x1F});  // ╔ white on blue
  screen.PutCell(1, 2, Cell{'Q', 0x4E});
  screen.PutCell(2, 5, Cell{0x03, 0x07});  // ♥
  console->Present(screen);
  std::string first = ReadUntil("♥");
  EXPECT_NE(first.find("╔"), std::string::npos);
  EXPECT_NE(first.find("Q"), std::string::npos);

  screen.PutCell(2, 5, Cell{0xDB, 0x07});  // █
  console->Present(screen);
  // The first ReadUntil() emptied the buffer, so a ╔ found here would have been sent again for the
  // second frame.
  std::string second = ReadUntil("█");
  EXPECT_NE(second.find("█"), std::string::npos);
  EXPECT_EQ(second.find("╔"), std::string::npos) << "redrew an unchanged cell";
}

TEST_F(PtyConsoleTest, ShowsPcColoursOnSixteenColourTerminal) {
  auto console = Open("xterm-256color");
  LocalScreen screen;
  screen.PutCell(3, 3, Cell{'Y', 0x4E});  // yellow (bright brown) on red
  console->Present(screen);
  std::string out = ReadUntil("Y");
  // PC and ANSI colours swap the red and blue bits. Foreground 0xE is bright plus 6, PC brown,
  // which is ANSI 3, hence 90 + 3 = 93; background 4, PC red, is ANSI 1, hence 41.
  EXPECT_NE(out.find("\x1b[93m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[41m"), std::string::npos);
}

TEST_F(PtyConsoleTest, RingsBellForEachNewBellAndHidesCursor) {
  auto console = Open();
  LocalScreen screen;
  console->Present(screen);
  // Drains the first frame up to its show-cursor sequence, so the bells and the hide sequence are
  // looked for in later output.
  ReadUntil("\x1b[?25h");
  // Two bells fall between two frames; both must sound, not just one for the frame.
  screen.Bell();
  screen.Bell();
  screen.SetCursorVisible(false);
  console->Present(screen);
  std::string out = ReadUntil("\a\a");
  EXPECT_NE(out.find("\a\a"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
}

TEST_F(PtyConsoleTest, TerminalOf24RowsShowsBothStatusRows) {
  TearDown();
  OpenPty(24, 80);
  auto console = Open();
  LocalScreen screen;
  // 24 terminal rows hold screen rows 2 to 23 (22 rows) plus status rows 24 and 25, so only row 1
  // is lost.
  screen.PutCell(1, 1, Cell{0xB0, 0x07});    // ░ row 1: scrolled off
  screen.PutCell(2, 1, Cell{0xB1, 0x07});    // ▒ row 2: the top row now
  screen.PutCell(23, 1, Cell{0xB2, 0x07});   // ▓ row 23, the prompts' row
  screen.PutCell(25, 80, Cell{0xDB, 0x07});  // █ the clock's corner
  console->Present(screen);
  const std::string out = ReadUntil("█");
  // Where each lands is judged on a terminal emulator end to end.
  EXPECT_EQ(out.find("░"), std::string::npos);
  EXPECT_NE(out.find("▒"), std::string::npos) << out;
  EXPECT_NE(out.find("▓"), std::string::npos) << out;
  EXPECT_NE(out.find("█"), std::string::npos) << out;
  EXPECT_EQ(out.find("too small"), std::string::npos);
}

TEST_F(PtyConsoleTest, SmallTerminalSaysSoAndShowsWhatFits) {
  TearDown();
  OpenPty(10, 40);
  auto console = Open();
  LocalScreen screen;
  screen.PutCell(23, 40, Cell{0xB1, 0x07});  // ▒, the last cell that fits
  screen.PutCell(25, 80, Cell{0xB2, 0x07});
  // Column 80 does not exist on a terminal of 40 columns, so the frame must also cope with a
  // cursor it cannot place.
  screen.SetCursor(25, 80);
  console->Present(screen);
  std::string out = ReadUntil("▒");
  EXPECT_NE(out.find("▒"), std::string::npos);
  EXPECT_EQ(out.find("▓"), std::string::npos);
  EXPECT_NE(out.find("Terminal too small"), std::string::npos) << out;
}

// The terminal is not the test's controlling terminal, so no SIGWINCH
// tells of the new size: the next frame must be laid out for it anyway.
TEST_F(PtyConsoleTest, ResizedTerminalGetsItsLayoutWithTheNextFrame) {
  auto console = Open();
  LocalScreen screen;
  screen.PutCell(1, 1, Cell{0xB1, 0x07});
  console->Present(screen);
  ReadUntil("▒");
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 70;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  // The screen is the same as before, so only the changed size can cause the new output.
  console->Present(screen);
  // The message gives columns before rows, the reverse of the winsize fields; 70 x 20 is below the
  // minimum of 80 x 24 both ways.
  const std::string out = ReadUntil("this is 70 x 20");
  EXPECT_NE(out.find("this is 70 x 20"), std::string::npos) << out;
}

TEST_F(PtyConsoleTest, KeysComeBackAsPcKeyTexts) {
  auto console = Open();
  // Terminal bytes on the left, PC key text on the right. Function and arrow keys and Alt with a
  // letter become NUL plus scan code, UTF-8 é becomes its one-byte PC code 0x82, and Ctrl-C
  // arrives as a key instead of a signal. A lone ESC must come back as itself although it also
  // begins the longer sequences.
  const struct {
    std::string bytes;
    std::string key;
  } cases[] = {
      {"\x1b[A", Ext(0x48)}, {"\x1bOD", Ext(0x4B)},  {"\x1b[H", Ext(0x47)},
      {"\x1bOP", Ext(0x3B)}, {"\x1b[[E", Ext(0x3F)}, {"\x1b[21~", Ext(0x44)},
      {"\x1bx", Ext(0x2D)},  {"\x1bn", Ext(0x31)},   {"\x1b", "\x1b"},
      {"\r", "\r"},          {"\x7f", "\b"},         {"\xc3\xa9", "\x82"},
      {"\x03", "\x03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(KeyFor(*console, c.bytes), c.key);
  }
  // Every sequence must be used up whole; bytes left from an earlier case would already have shown
  // as the wrong key in the next.
  EXPECT_EQ(console->ReadKey(), "");
}

TEST_F(PtyConsoleTest, DiscardKeysEmptiesTheKeyboard) {
  auto console = Open();
  // Both letters are typed at once, so "b" is still pending when DiscardKeys() runs. If it
  // survived, the checks below would see it.
  EXPECT_EQ(KeyFor(*console, "ab"), "a");
  console->DiscardKeys();
  EXPECT_EQ(console->ReadKey(), "");
  EXPECT_EQ(KeyFor(*console, "c"), "c");
}

TEST_F(PtyConsoleTest, TerminalIsPutBackWhenConsoleEnds) {
  {
    auto console = Open();
    ASSERT_GE(console->WaitFd(), 0);
    // Without this check, a console that never touched the settings would pass the comparison
    // after the block.
    EXPECT_FALSE(SameSettings(Settings(), original_)) << "not in raw mode";
  }
  EXPECT_TRUE(SameSettings(Settings(), original_));
  EXPECT_NE(ReadUntil("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos);
}

TEST_F(PtyConsoleTest, LastWordsStayOnTheTerminalAfterTheConsoleEnds) {
  // xterm leaves its alternate screen; the linux console has none, so the
  // door's screen is cleared instead. Either way the words come after.
  for (const char* term : {"xterm", "linux"}) {
    SCOPED_TRACE(term);
    {
      auto console = Open(term);
      LocalScreen screen;
      screen.Write("\x1b[2J\x1b[3;1Hsome screen text");
      screen.SetCursor(10, 20);
      screen.Write("Carrier lost ... Loading The BBS\r\n");
      console->Present(screen);
      // Takes the frame itself out of the buffer, so what is read after the block was written as
      // the console ended.
      ReadUntil("The BBS");
    }
    const std::string out = ReadUntil("The BBS\r");
    const size_t words = out.find("Carrier lost ... Loading The BBS\r");
    ASSERT_NE(words, std::string::npos) << out;
    const size_t away = std::string(term) == "xterm" ? out.find("\x1b[?1049l")
                                                     : out.find("\x1b[H\x1b[J");
    ASSERT_NE(away, std::string::npos) << out;
    // Words written before the switch or the clearing would vanish with the door's screen.
    EXPECT_LT(away, words);
    EXPECT_EQ(out.find("some screen text"), std::string::npos);
  }
}

TEST_F(PtyConsoleTest, RestoreTerminalsNowPutsTerminalBack) {
  auto console = Open();
  console->Present(LocalScreen());
  ReadUntil("\x1b[?1049h");
  // The console still exists here, so its destructor cannot be what restores the terminal; it runs
  // later, on a terminal already put back.
  RestoreTerminalsNow();
  EXPECT_TRUE(SameSettings(Settings(), original_));
  EXPECT_NE(ReadUntil("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos);
}

TEST_F(PtyConsoleTest, SigtermPutsTerminalBackAndStillEndsTheProgram) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    // The signal must end a process, so a child takes it; it shares the pseudo-terminal, where the
    // parent then checks what was left behind.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto console = Open();
      if (console->WaitFd() < 0) _exit(3);
      console->Present(LocalScreen());
      raise(sig);
      // Reached only if the signal did not end the child. Codes 3 (headless) and 4 show up in the
      // printed status, and _exit skips the test framework's cleanup in the child.
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(SameSettings(Settings(), original_));
    EXPECT_NE(ReadUntil("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos);
  }
}

TEST_F(PtyConsoleTest, SuspendRelaysAShellTerminalAndResumeRedraws) {
  auto console = Open("xterm-256color");
  LocalScreen screen;
  screen.PutCell(5, 5, Cell{0xCE, 0x07});  // ╬
  console->Present(screen);
  ReadUntil("╬");

  // The terminal is not this process's controlling terminal: the shell gets
  // a pseudo-terminal of its own, of the terminal's type, relayed to it.
  const int shell_tty = console->Suspend();
  ASSERT_GE(shell_tty, 0);
  ASSERT_TRUE(isatty(shell_tty));
  EXPECT_NE(std::string(ttyname(shell_tty)), name_);
  EXPECT_EQ(console->ShellTerm(), "xterm-256color");
  // While suspended, the door gets no descriptor to wait on, as the keys now belong to the shell.
  EXPECT_EQ(console->WaitFd(), -1);
  ReadUntil("\x1b[?1049l");
  // Writing to the slave stands for the shell's output, and writing to master_ for the sysop's
  // typing; the relay must carry both.
  ASSERT_EQ(write(shell_tty, "$ ", 2), 2);
  EXPECT_NE(ReadUntil("$ ").find("$ "), std::string::npos);
  ASSERT_EQ(write(master_, "ls\r", 3), 3);
  pollfd p{shell_tty, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kPatienceMs), 1);
  // Zero-filled, so the three bytes read are followed by a terminator for the string comparison.
  char typed[16] = {};
  EXPECT_GT(read(shell_tty, typed, sizeof typed), 0);
  EXPECT_STREQ(typed, "ls\n");  // the shell terminal's own line discipline

  console->Resume();
  EXPECT_FALSE(SameSettings(Settings(), original_));
  // The cell has not changed since the last frame, so it appears only if Resume() repaints the
  // whole screen.
  EXPECT_NE(ReadUntil("╬").find("╬"), std::string::npos);
  EXPECT_EQ(KeyFor(*console, "z"), "z");
}

TEST_F(PtyConsoleTest, ShellStartsAtTheTopOfAClearedLinuxConsole) {
  auto console = Open("linux");  // no alternate screen to leave
  LocalScreen screen;
  screen.PutCell(24, 1, Cell{'S', 0x70});
  console->Present(screen);
  ReadUntil("S");
  ASSERT_GE(console->Suspend(), 0);
  EXPECT_NE(ReadUntil("\x1b[H\x1b[J").find("\x1b[H\x1b[J"), std::string::npos);
  console->Resume();
}

TEST_F(PtyConsoleTest, HungUpTerminalStopsOfferingKeys) {
  auto console = Open();
  close(master_);
  // Keeps TearDown() from closing the same number twice.
  master_ = -1;
  EXPECT_EQ(console->ReadKey(), "");
  // Checked after ReadKey(), which gives the console its chance to notice the hang-up. A hung-up
  // descriptor polls as ready at once, so still offering it would keep a waiting loop spinning.
  EXPECT_EQ(console->WaitFd(), -1);
  console->Present(LocalScreen());  // must not fail
}

TEST_F(PtyConsoleTest, UnusableTerminalsGiveHeadlessConsole) {
  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
  } cases[] = {
      {"none", {{"LINTEL_CONSOLE", "none"}}},
      {"missing device", {{"LINTEL_CONSOLE", "/nonexistent/tty"}}},
      {"not a terminal", {{"LINTEL_CONSOLE", "/dev/null"}}},
      {"unknown type", {{"LINTEL_CONSOLE", name_}, {"TERM", "no-such-term"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Standard input and output are allowed, yet a named device that fails must lead to headless,
    // not to them.
    auto console = OpenConsole(MapEnvironment(c.vars), true);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->WaitFd(), -1);
    EXPECT_EQ(console->Suspend(), -1);
    EXPECT_EQ(console->ReadKey(), "");
    // Matters most for the unknown type, where the real terminal was opened before setup failed.
    EXPECT_TRUE(SameSettings(Settings(), original_));
  }
}

}  // namespace
}  // namespace qorvetta
