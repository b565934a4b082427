#include "kit/report_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/fault.h"
#include "tests/fakes/session_harness.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// A negative number is not looked up by its size: 53 has a text, yet -53 is undefined. So are 0,
// the gap at 8, and 77, one past the highest number with a text here.
TEST(ErrorTextTest, KnownNumbersHaveTheirTextOthersAreUndefined) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {1, "NEXT without FOR"}, {5, "Illegal Function Call"},
      {53, "File not found"},  {57, "Device I/O Error"},
      {62, "Input Past End"},  {63, "Bad record number"},
      {76, "Path not found"},  {0, "Undefined error"},
      {8, "Undefined error"},  {-53, "Undefined error"},
      {77, "Undefined error"}, {1000, "Undefined error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ErrorText(c.number), c.text);
  }
}

TEST(ErrorLogLineTest, NumbersArePrintedWithASignPlaceAndATrailingBlank) {
  const LocalTime t{2026, 3, 7, 9, 5, 4};
  struct Case {
    int number;
    int location;
    const char* line;
  };
  const Case cases[] = {
      {53, 20, "Lintel: ERROR #  53  in Line 20  ON 03-07-2026 AT 09:05:04"},
      {62, -5, "Lintel: ERROR #  62  in Line-5  ON 03-07-2026 AT 09:05:04"},
      {-1, 0, "Lintel: ERROR # -1  in Line 0  ON 03-07-2026 AT 09:05:04"},
      {-32768, 32767,
       "Lintel: ERROR # -32768  in Line 32767  ON 03-07-2026 AT 09:05:04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ErrorLogLine(c.number, c.location, t), c.line);
  }
}

class ReportErrorTest : public ::testing::Test {
 protected:
  // Whatever connecting sent is thrown away here, so a later check for an empty line speaks of
  // ReportError alone. The directory is declared before the harness, and so exists first and is
  // removed last.
  ReportErrorTest() : h("door.cfg", {2026, 12, 22, 14, 5, 9}) {
    h.ConnectCaller();
    h.line().TakeSent();
  }

  TempDir dir{true};
  SessionHarness h;
};

TEST_F(ReportErrorTest, ShowsTheErrorScreenOnlyOnTheSysopsSide) {
  const LocalScreen& local = h.s.screens.local;
  const uint64_t bells = local.bells();
  EXPECT_THROW(ReportError(h.s, 53, 20), ProgramEnd);

  const std::string row = local.RowText(20);
  EXPECT_EQ(row.substr(19, 31), "File not found  Aborting.......");
  EXPECT_EQ(local.GetCell(20, 20).attr, 0x8C);  // blinking light red
  EXPECT_EQ(local.GetCell(20, 36).attr, 0x0F);  // "  Aborting" in white
  EXPECT_EQ(local.cursor_row(), 21);
  EXPECT_EQ(local.GetCell(8, 20), (Cell{'#', 0xCF}));  // the banner's E
  EXPECT_EQ(local.bells(), bells + 1);
  EXPECT_EQ(h.line().TakeSent(), "");
  EXPECT_FALSE(h.s.line.com.is_open());
}

TEST_F(ReportErrorTest, CreatesTheLogThenAppendsOneLineARun) {
  // The line is formed after the 2-second wait (18 ticks: 0.989 s a second).
  EXPECT_THROW(ReportError(h.s, 53, 20), ProgramEnd);
  // Two such seconds make 1.978 s, so a start at 14:05:09 is logged as 14:05:10, the fraction
  // dropped.
  const std::string first =
      "Lintel: ERROR #  53  in Line 20  ON 12-22-2026 AT 14:05:10\r\n";
  EXPECT_EQ(dir.Read("LINTEL.ERR"), first);

  SessionHarness next("door.cfg", {2026, 12, 23, 8, 0, 0});
  EXPECT_THROW(ReportError(next.s, 62, -3), ProgramEnd);
  EXPECT_EQ(
      dir.Read("LINTEL.ERR"),
      first + "Lintel: ERROR #  62  in Line-3  ON 12-23-2026 AT 08:00:01\r\n");
}

TEST_F(ReportErrorTest, AnExistingLogIsFoundWhateverItsCase) {
  dir.Write("lintel.err", "old\r\n");
  EXPECT_THROW(ReportError(h.s, 5, 1), ProgramEnd);
  // The old text must still come first, which shows that the line was appended and the file not
  // emptied.
  EXPECT_EQ(dir.Read("lintel.err").substr(0, 5), "old\r\n");
  EXPECT_FALSE(dir.Exists("LINTEL.ERR"));
}

// A sysop's terminal that has hung up stays ready for poll(): the error
// screen's wait must not spin on it, but sleep out its time.
TEST_F(ReportErrorTest, AHungUpTerminalEndsNoWaitEarly) {
  h.s.caller.LocalMode = true;
  h.console.hung_up = true;
  int polls = 0;
  h.clock.AddSource(FakeConsole::kFd, [&] {
    if (++polls > 100) throw std::runtime_error("the wait spins");
    return true;
  });
  const auto start = h.clock.Monotonic();
  EXPECT_THROW(ReportError(h.s, 53, 20), ProgramEnd);
  EXPECT_GE(h.clock.Monotonic() - start, DelayDuration(2));
}

TEST_F(ReportErrorTest, ALocalKeyEndsTheWaitAndIsConsumed) {
  // The key is queued before the call, so the wait finds it at once; an empty queue afterwards
  // shows that it was taken.
  h.console.Press("x");
  EXPECT_THROW(ReportError(h.s, 53, 20), ProgramEnd);
  EXPECT_TRUE(h.console.keys.empty());
  EXPECT_EQ(h.console.last.RowText(20).substr(19, 14), "File not found");
}

// The cause goes on a line of its own under the error, indented, its
// control characters made visible: a path may come from anywhere.
TEST_F(ReportErrorTest, TheCauseFollowsTheErrorIndented) {
  EXPECT_THROW(ReportError(h.s, 53, 30,
                           "looking for the drop file /srv/\x1b[2JDOOR.SYS: "
                           "No such file or directory"),
               ProgramEnd);
  EXPECT_EQ(dir.Read("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 30  ON 12-22-2026 AT 14:05:10\r\n"
            "    looking for the drop file /srv/^[[2JDOOR.SYS: No such file "
            "or directory\r\n");
  EXPECT_TRUE(h.system_log.errors.empty());
  EXPECT_EQ(h.s.UnloggedReport, "");
}

// A log that cannot be written still ends the program; its lines go to the
// system log and, for standard error, to the session, with why.
TEST_F(ReportErrorTest, AnUnwritableLogGoesToTheSystemLogAndStandardError) {
  dir.Write("LINTEL.ERR/inside", "");  // a directory where the log should be
  EXPECT_THROW(ReportError(h.s, 61, 7, "writing the activity log /x: full"),
               ProgramEnd);
  const std::vector<std::string> lines = {
      "Lintel: ERROR #  61  in Line 7  ON 12-22-2026 AT 14:05:10",
      "    writing the activity log /x: full",
      "    writing the error log " + dir / "LINTEL.ERR" + ": Is a directory"};
  EXPECT_EQ(h.system_log.errors, lines);
  EXPECT_EQ(h.s.UnloggedReport,
            lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
}

// Fills the screen with '.' so that ErrorBanner's set bits show as its fill.
void FillWithDots(LocalScreen& local) {
  for (int r = 1; r <= LocalScreen::kRows; ++r) {
    for (int c = 1; c <= LocalScreen::kColumns; ++c) {
      local.PutCell(r, c, Cell{'.', 0x07});
    }
  }
}

TEST_F(ReportErrorTest, BannerDrawsLegibleLettersAndLeavesClearCells) {
  LocalScreen& local = h.s.screens.local;
  FillWithDots(local);
  ErrorBanner(h.s, "ERROR!", "#", 8, 20, 0xCF);
  const char* const picture[] = {
      "#######.######..######...#####..######.....##...",
      "##......##...##.##...##.##...##.##...##...####..",
      "##......##...##.##...##.##...##.##...##...####..",
      "######..######..######..##...##.######.....##...",
      "##......##.##...##.##...##...##.##.##......##...",
      "##......##..##..##..##..##...##.##..##..........",
      "#######.##...##.##...##..#####..##...##....##...",
      "................................................",
  };
  for (int r = 0; r < 8; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(local.RowText(8 + r).substr(19, 48), picture[r]);
    // Nothing outside columns 20-67.
    EXPECT_EQ(local.RowText(8 + r).substr(0, 19), std::string(19, '.'));
    EXPECT_EQ(local.RowText(8 + r).substr(67), std::string(13, '.'));
  }
  EXPECT_EQ(local.RowText(7), std::string(80, '.'));
  EXPECT_EQ(local.RowText(16), std::string(80, '.'));
  EXPECT_EQ(local.GetCell(8, 20), (Cell{'#', 0xCF}));
  EXPECT_EQ(local.GetCell(8, 27), (Cell{'.', 0x07}));  // a clear bit
}

TEST_F(ReportErrorTest, BannerWithoutFillUsesTheFullBlock) {
  ErrorBanner(h.s, "I", "", 1, 1, 0x1E);
  EXPECT_EQ(h.s.screens.local.GetCell(1, 2), (Cell{219, 0x1E}));
  EXPECT_EQ(h.s.screens.local.GetCell(1, 1), (Cell{' ', 0x07}));
}

TEST_F(ReportErrorTest, BannerIsClippedToTheScreen) {
  LocalScreen& local = h.s.screens.local;
  // Each case names the cells that a banner pulled back onto the screen
  // (rather than clipped) would have changed.
  struct Case {
    const char* text;
    int row;
    int column;
    int check_row;
    int check_column;
    const char* expected;
  };
  // E's rows: "#######.", "##......" twice, "######..", "##......" twice,
  // "#######.", "........"; H's first row "##...##.".
  const Case cases[] = {
      {"EE", 20, 1, 25, 1, "##......##......"},  // glyph row 5, not 6
      {"H", 20, 76, 20, 76, "##..."},            // columns 81, 82 dropped
      {"EE", -3, -3, 1, 1, "....##......"},      // columns -3, -2 dropped
      {"EE", 1000, 1000, 25, 69, "............"},
      {"EE", -1000, -1000, 1, 1, "............"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.text << " at " << c.row << "," << c.column);
    FillWithDots(local);
    ErrorBanner(h.s, c.text, "#", c.row, c.column, 0x07);
    const std::string expected = c.expected;
    EXPECT_EQ(
        local.RowText(c.check_row)
            .substr(static_cast<size_t>(c.check_column - 1), expected.size()),
        expected);
  }
}

}  // namespace
}  // namespace qorvetta
