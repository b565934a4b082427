/*
 * Checks the sysop's two rows by drawing them into the local screen model and reading back text,
 * colours and cursor. PictureNumber is tested alone; the other tests set fields of the caller
 * record, move the test clock where time matters, and call ShowStatusLine or ShowHelpLine. Screen
 * columns count from 1 but string offsets from 0, so column 71 is read at offset 70. The drawing
 * tests rely on the fixture's session starting with 60 minutes left and the local display on.
 */
#include "kit/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

using StatusLineTest = ConnectedSession;

// Fills expected text out to the full 80 columns that RowText returns. A longer text would be cut
// to 80.
std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST(PictureNumberTest, RightAlignsWithSeparatorsAndMarksOverflow) {
  struct Case {
    long long value;
    const char* picture;
    const char* text;
  };
  // The width decides the overflow: 1000 fits "####" but comes out whole after a percent sign in
  // "###". The sign takes a cell, so -5 leaves one blank in three, and 123 gets no comma even in a
  // picture that has one.
  const Case cases[] = {
      {5, "###", "  5"},
      {999, "###", "999"},
      {1000, "###", "%1000"},
      {1000, "####", "1000"},
      {42, "##", "42"},
      {1234, "#,###", "1,234"},
      {12345, "##,###", "12,345"},
      {123, "##,###", "   123"},
      {123456, "##,###", "%123,456"},
      {-5, "###", " -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PictureNumber(c.value, c.picture), c.text);
  }
}

TEST_F(StatusLineTest, NodeNumberInYellowOnRedThenTheConnection) {
  struct Case {
    Int node;
    bool local_mode;
    bool error_corrected;
    const char* row_start;
    int node_cells;
  };
  // The E follows the speed only for an error-corrected call that is not local, so the last case
  // drops it although the flag is set. Both node widths fill two cells and keep the bracket in
  // column 3.
  const Case cases[] = {
      {7, false, false, "7 (38400) JOHN Q PUBLIC", 2},
      {12, false, false, "12(38400) JOHN Q PUBLIC", 2},
      {7, false, true, "7 (38400E) JOHN Q PUBLIC", 2},
      {7, true, true, "7 (38400) JOHN Q PUBLIC", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row_start);
    s().caller.NodeNumber = c.node;
    s().caller.LocalMode = c.local_mode;
    s().caller.ErrorCorrected = c.error_corrected;
    ShowStatusLine(s());
    const std::string row = s().screens.local.RowText(24);
    EXPECT_EQ(row.substr(0, std::string(c.row_start).size()), c.row_start);
    for (int column = 1; column <= c.node_cells; ++column) {
      EXPECT_EQ(s().screens.local.GetCell(24, column).attr, Attribute(14, 4));
    }
    // Column 3 checks that the node's colour stops after its two cells, and column 80 that the
    // blanking reached the edge.
    EXPECT_EQ(s().screens.local.GetCell(24, 3).attr, Attribute(0, 7));
    EXPECT_EQ(s().screens.local.GetCell(24, 80).attr, Attribute(0, 7));
  }
}

TEST_F(StatusLineTest, FieldsSitInTheirColumns) {
  clock().AdvanceSeconds(7 * 60);  // 10:07, seven minutes in the door
  CallerRecord& c = s().caller;
  c.LastCallDate = "12-01-26";
  c.SecurityLevel = 20;
  c.StartSecurityLevel = 10;
  c.Uploads = 3;
  c.Downloads = 14;
  c.Ansi = false;
  ShowStatusLine(s());
  const std::string row24 = s().screens.local.RowText(24);
  const std::string row25 = s().screens.local.RowText(25);
  EXPECT_EQ(row24.substr(32, 12), "QORVETTA 1.0");  // (79 - 12) / 2 = 33
  EXPECT_EQ(row24.substr(70, 3), "  7");            // minutes used
  // Column 74 is blank as no next flag is drawn on this call; the logon time starts in column 75.
  EXPECT_EQ(row24.substr(73, 6), " 10:00");
  // The 53 is the 60 minutes at the start less the 7 in the door. The clock in column 75 shows the
  // present time, where row 24 shows the logon time.
  EXPECT_EQ(row25, Padded("A (12-01-26)  Sec(10)=20  Times On= 0   Up:Dn=3:14"
                          "         HOME=Help   53 10:07"));
}

TEST_F(StatusLineTest, TimesOnPictures) {
  struct Case {
    Int times_on;
    const char* text;
  };
  // A single digit carries its own blank on each side, so 5 is followed by three spaces before
  // Up:Dn and 42 by two.
  const Case cases[] = {{5, "Times On= 5   Up:Dn=0:0"},
                        {42, "Times On=42  Up:Dn=0:0"},
                        {1234, "Times On=1,234  Up:Dn=0:0"},
                        {12345, "Times On=12,345  Up:Dn=0:0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.times_on);
    s().caller.TimesOn = c.times_on;
    ShowStatusLine(s());
    const std::string text = c.text;
    EXPECT_EQ(s().screens.local.RowText(25).substr(26, text.size()), text);
  }
}

TEST_F(StatusLineTest, WideMinutesStartOneColumnEarlierAndEndInColumn73) {
  struct Case {
    Int minutes_left;
    const char* cells;  // columns 70 to 73
  };
  // No time passes on the test clock, so the minutes left equal MinutesLeft. 999 starts in column
  // 71 and 1000 in column 70; both end in 73.
  const Case cases[] = {{1000, "1000"}, {999, " 999"}, {5, "   5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes_left);
    s().caller.MinutesLeft = c.minutes_left;
    ShowStatusLine(s());
    EXPECT_EQ(s().screens.local.RowText(25).substr(69, 4), c.cells);
    EXPECT_EQ(s().caller.MinutesLeftNow, c.minutes_left);
  }
}

TEST_F(StatusLineTest, MinutesAcrossMidnightAndNeverBelowZero) {
  struct Case {
    const char* name;
    LocalTime start;
    int run_minutes;
    Int logon_minute;
    Int minutes_left;
    int time_adjust;
    int in_door;
    Int used;
    Int left;
  };
  // In the first case the logon at minute 1420 is 23:40 and 00:10 counts as minute 1450, so 30
  // minutes are used, 20 of them in the door, and 60 - 20 leaves 40. In the second, 30 + 10 - 15
  // leaves 25. In the third, 10 - 15 would be -5 and is held at 0.
  const Case cases[] = {
      {"started 23:50, checked 00:10",
       {2026, 12, 22, 23, 50, 0},
       20,
       1420,
       60,
       0,
       20,
       30,
       40},
      {"sysop gave ten minutes",
       {2026, 12, 22, 10, 0, 0},
       15,
       600,
       30,
       -10,
       15,
       15,
       25},
      {"time used up", {2026, 12, 22, 10, 0, 0}, 15, 600, 10, 0, 15, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The session must begin at the case's start time, because the minutes in the door are counted
    // from there.
    Restart(c.start);
    s().caller.LogonMinute = c.logon_minute;
    s().caller.MinutesLeft = c.minutes_left;
    s().caller.SysopTimeAdjust = c.time_adjust;
    clock().AdvanceSeconds(c.run_minutes * 60);
    ShowStatusLine(s());
    EXPECT_EQ(s().timers.MinutesInDoor, c.in_door);
    EXPECT_EQ(s().caller.MinutesUsed, c.used);
    EXPECT_EQ(s().caller.MinutesLeftNow, c.left);
  }
}

TEST_F(StatusLineTest, NextFlagBlinksInColumn74OnlyOnPcboardCalls) {
  struct Case {
    DropFileKind kind;
    uint8_t ch;
    uint8_t attr;
  };
  // SysopNextFlag is "X" in all three cases; with DOOR.SYS the cell must stay blank in the row's
  // plain colour, which shows that the kind of drop file decides.
  const Case cases[] = {{DropFileKind::kPcboardSys, 'X', Attribute(16, 7)},
                        {DropFileKind::kUsersSys, 'X', Attribute(16, 7)},
                        {DropFileKind::kDoorSys, ' ', Attribute(0, 7)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    s().caller.DropFileKind = c.kind;
    s().caller.SysopNextFlag = "X";
    ShowStatusLine(s());
    EXPECT_EQ(s().screens.local.GetCell(24, 74).ch, c.ch);
    EXPECT_EQ(s().screens.local.GetCell(24, 74).attr, c.attr);
  }
}

TEST_F(StatusLineTest, DrawingHandsBackTheTextWindowAndCursor) {
  s().out.CursorRow = 12;
  s().out.CursorColumn = 34;
  // Both functions move the window, cursor and colour while drawing, so each must put back what
  // the session's output state says, here row 12, column 34.
  for (auto draw : {ShowStatusLine, ShowHelpLine}) {
    draw(s());
    EXPECT_EQ(s().screens.local.window_top(), 1);
    EXPECT_EQ(s().screens.local.window_bottom(), 23);
    EXPECT_EQ(s().screens.local.cursor_row(), 12);
    EXPECT_EQ(s().screens.local.cursor_column(), 34);
    EXPECT_TRUE(s().screens.local.cursor_visible());
    EXPECT_EQ(s().screens.local.attribute(), Attribute(15, 0));
  }
}

TEST_F(StatusLineTest, HelpLineLegendsFillSeventyNineColumns) {
  struct Case {
    Int node;
    DropFileKind kind;
    std::string row24;
  };
  const std::string pcboard =
      "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
      "\x1a = Level+   \x1b = Level-";
  const std::string other =
      " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
      "\x1b = Subtract Level ";
  const Case cases[] = {{7, DropFileKind::kPcboardSys, "7 " + pcboard},
                        {12, DropFileKind::kUsersSys, "12" + pcboard},
                        {7, DropFileKind::kDoorSys, "7 " + other},
                        {12, DropFileKind::kDoorSys, "12" + other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row24);
    // Guards the expected text itself: two cells for the node and 77 for either legend, so RowText
    // ends in one blank.
    EXPECT_EQ(c.row24.size(), 79u);
    s().caller.NodeNumber = c.node;
    s().caller.DropFileKind = c.kind;
    // The previous case left the flag set, and ShowHelpLine would then go back to the status line
    // instead of drawing the help.
    s().screens.HelpLineShown = false;
    ShowHelpLine(s());
    EXPECT_TRUE(s().screens.HelpLineShown);
    EXPECT_EQ(s().screens.local.RowText(24), Padded(c.row24));
    EXPECT_EQ(s().screens.local.RowText(25),
              Padded("  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  "
                     "F8=Dump  F9=Display  F10=Chat"));
  }
}

TEST_F(StatusLineTest, HelpLineMarksAndTheWayBack) {
  s().caller.PrinterOn = true;
  s().caller.CallerAlarm = true;
  ShowHelpLine(s());
  const std::string row25 = s().screens.local.RowText(25);
  // Offsets 11, 23 and 46 are columns 12, 24 and 47, the marks for printer, page bell and alarm.
  // The page bell is left unset and must show N.
  EXPECT_EQ(row25[11], 'Y');
  EXPECT_EQ(row25[23], 'N');
  EXPECT_EQ(row25[46], 'Y');
  ShowHelpLine(s());  // Home again: the status line is back
  EXPECT_FALSE(s().screens.HelpLineShown);
  EXPECT_EQ(s().screens.local.RowText(25).substr(59, 9), "HOME=Help");
}

TEST_F(StatusLineTest, LocalDisplayOffDrawsNothingButKeepsTheMinutes) {
  s().caller.LocalDisplayOn = false;
  const LocalScreen before = s().screens.local;
  clock().AdvanceSeconds(10 * 60);
  ShowStatusLine(s());
  // The count still moves, 60 less the 10 minutes passed, though nothing is drawn.
  EXPECT_EQ(s().caller.MinutesLeftNow, 50);
  ShowHelpLine(s());
  EXPECT_TRUE(s().screens.HelpLineShown);  // the next Home puts the status back
  EXPECT_TRUE(s().screens.local == before);
}

}  // namespace
}  // namespace qorvetta
