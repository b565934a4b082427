// The output routine: the exact bytes the caller receives, what the sysop's
// screen shows, the colour-code language, clearing and line breaks.
#include "output/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/screen_test_fixture.h"

namespace qorvetta {
namespace {

// The colour sequences of the PC colours used below (on black).
const std::string kGrey = Esc("0;37;40m");
// The DOS and ANSI orders swap red and blue, so PC colour 4 is ANSI digit 1 and its bright twin 12
// has the same digit with intensity 1.
const std::string kRed = Esc("0;31;40m");
const std::string kBrightCyan = Esc("1;36;40m");
const std::string kBrightRed = Esc("1;31;40m");
// PC colour 15, which is Show's default foreground and also what a foreground outside 0..15 falls
// back to.
const std::string kWhite = Esc("1;37;40m");

using DisplayTextTest = ScreenTest;

// Pins a whole banner line with two coloured pieces. Each switch of colour is a reset followed by
// the full new sequence, and the tail after the last code is empty, which is why the line ends
// with a sequence and a reset around nothing.
TEST_F(DisplayTextTest, BannerVersionLineShowsVersionAndDateInRed) {
  DisplayText(out_,
              "Version: ^" + std::string(" 1.0") + "^     Version Date: ^" +
                  "04/15/96" + "^",
              {.foreground = 11, .row = 16, .centre = true, .codes = true});
  // The visible text is 40 characters: centred at column 20.
  EXPECT_EQ(Sent(), Esc("16;20f") + kBrightCyan + "Version: " + kReset +
                        kBrightRed + " 1.0" + kReset + kBrightCyan +
                        "     Version Date: " + kReset + kBrightRed +
                        "04/15/96" + kReset + kBrightCyan + kReset);
  EXPECT_EQ(out_.CursorRow, 16);
  // The column moves by the visible length, codes not counted: 20 + 40 = 60.
  EXPECT_EQ(out_.CursorColumn, 60);
  EXPECT_EQ(local_.RowText(16).substr(19, 40),
            "Version:  1.0     Version Date: 04/15/96");
  // The attributes are read on both sides of the colour changes. "Version: " fills columns 20 to
  // 28 and " 1.0" fills 29 to 32; the next 19 characters end at column 51, and the date takes 52
  // to 59.
  EXPECT_EQ(local_.GetCell(16, 20).attr, 0x0B);
  EXPECT_EQ(local_.GetCell(16, 30).attr, 0x0C);
  EXPECT_EQ(local_.GetCell(16, 51).attr, 0x0B);
  EXPECT_EQ(local_.GetCell(16, 52).attr, 0x0C);
  EXPECT_EQ(local_.GetCell(16, 59).attr, 0x0C);
  // DisplayText ends by setting the local colour to 15 on 0, whatever colours the text used.
  EXPECT_EQ(local_.attribute(), 0x0F);
  ExpectCallerSeesTheLocalScreen();
}

// One call and its expected bytes. The three flags are put into the caller record and the output
// before the call, and column_after is CursorColumn once it returns.
struct LineCase {
  const char* name;
  std::string text;
  Show show;
  bool ansi, color, literal_once;
  std::string sent;
  int column_after;
};

// Runs one table through a single fixture. Each case names its own row and column, because a 0
// would continue from where the case before it stopped. In the nested case the "c" after the inner
// piece comes back in the call's grey, not in the outer code's bright red.
TEST_F(DisplayTextTest, LineReceivesTheseBytes) {
  const LineCase cases[] = {
      {"BlinkingCodeWithCodesOn",
       "%^ACTIVE^",
       {.row = 5, .column = 10, .codes = true},
       true,
       true,
       false,
       Esc("5;10f") + kWhite + kReset + kBrightRed + Esc("5;31;40m") +
           "ACTIVE" + kReset + kWhite + kReset,
       16},
      {"CodesOffShowsTheTextAsWritten",
       "%^ACTIVE^",
       {.row = 5, .column = 10},
       true,
       true,
       false,
       Esc("5;10f") + kWhite + "%^ACTIVE^" + kReset,
       19},
      {"NoColourSendsTheVisibleText",
       "%^ACTIVE^ @on@",
       {.row = 5, .column = 10, .codes = true},
       true,
       false,
       false,
       Esc("5;10f") + "ACTIVE on" + kReset,
       19},
      {"NoAnsiSendsTheVisibleTextAlone",
       "%^ACTIVE^ @on@",
       {.row = 5, .column = 10, .codes = true},
       false,
       true,
       false,
       "ACTIVE on",
       19},
      {"LiteralOnceShowsTheCodeCharacters",
       "@x@",
       {.foreground = 7, .row = 2, .column = 1, .codes = true},
       true,
       true,
       true,
       Esc("2;1f") + kGrey + "@x@" + kReset,
       4},
      {"BeepFollowsTheText",
       "hi",
       {.foreground = 7, .beep = true, .row = 1, .column = 1},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + "hi" + kReset + "\a",
       3},
      {"DarkBlinkingWhole",
       "go",
       {.foreground = 4, .blink = true, .row = 1, .column = 1},
       true,
       true,
       false,
       Esc("1;1f") + Esc("5;31;40m") + "go" + kReset,
       3},
      {"BrightBlinkingWhole",
       "go",
       {.foreground = 12, .blink = true, .row = 1, .column = 1},
       true,
       true,
       false,
       Esc("1;1f") + kBrightRed + Esc("5;31;40m") + "go" + kReset,
       3},
      {"ColoursOutsideTheTable",
       "x",
       {.foreground = 40, .background = 9, .row = 1, .column = 1},
       true,
       true,
       false,
       Esc("1;1f") + kWhite + "x" + kReset,
       2},
      {"UnpairedCodeIsShown",
       "a^b",
       {.foreground = 7, .row = 1, .column = 1, .codes = true},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + "a^b" + kReset,
       4},
      {"DarkCode",
       "*^x^y",
       {.foreground = 7, .row = 1, .column = 1, .codes = true},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + kReset + kRed + "x" + kReset + kGrey + "y" +
           kReset,
       3},
      {"DarkBlinkingCodeEitherOrder",
       "%*^x^*%^y^",
       {.foreground = 7, .row = 1, .column = 1, .codes = true},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + kReset + Esc("5;31;40m") + "x" + kReset + kGrey +
           kReset + Esc("5;31;40m") + "y" + kReset + kGrey + kReset,
       3},
      {"NestedPieceReturnsToTheCallColours",
       "^a@b@c^",
       {.foreground = 7, .row = 1, .column = 1, .codes = true},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + kReset + kBrightRed + "a" + kReset + kBrightCyan +
           "b" + kReset + kGrey + "c" + kReset + kGrey + kReset,
       4},
      {"CallBlinkCarriesToTheTail",
       "^x^y",
       {.foreground = 7, .blink = true, .row = 1, .column = 1, .codes = true},
       true,
       true,
       false,
       Esc("1;1f") + Esc("5;37;40m") + kReset + kBrightRed + "x" + kReset +
           Esc("5;37;40m") + "y" + kReset,
       3},
      {"UpperCase",
       "Mixed 1a",
       {.foreground = 7,
        .row = 1,
        .column = 1,
        .case_change = CaseChange::kUpper},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + "MIXED 1A" + kReset,
       9},
      {"LowerCase",
       "Mixed 1A",
       {.foreground = 7,
        .row = 1,
        .column = 1,
        .case_change = CaseChange::kLower},
       true,
       true,
       false,
       Esc("1;1f") + kGrey + "mixed 1a" + kReset,
       9},
      {"RowsPast23AreDrawnOnRow23",
       "x",
       {.foreground = 7, .row = 24, .column = 3},
       true,
       true,
       false,
       Esc("23;3f") + kGrey + "x" + kReset,
       4},
      {"OutOfRangePositionsAreClamped",
       "x",
       {.foreground = 7, .row = -3, .column = 200},
       true,
       true,
       false,
       Esc("1;80f") + kGrey + "x" + kReset,
       80},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set afresh for each case, so a case without ANSI or colour does not carry over into the next
    // one.
    caller_.Ansi = c.ansi;
    caller_.Color = c.color;
    out_.LiteralOnce = c.literal_once;
    // The table is const and DisplayText may change the case of its text in place, so it works on
    // a copy.
    std::string text = c.text;
    DisplayText(out_, text, c.show);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(out_.CursorColumn, c.column_after);
    // The flag is cleared at the end of every call, even one that had codes off or never used it.
    EXPECT_FALSE(out_.LiteralOnce);
  }
}

// A non-const std::string picks the overload that keeps the case change in the caller's variable;
// a literal would go to the string_view overload, which changes only its own copy.
TEST_F(DisplayTextTest, CaseChangeIsAppliedToTheCallersText) {
  std::string text = "Hello";
  DisplayText(out_, text, {.case_change = CaseChange::kUpper});
  EXPECT_EQ(text, "HELLO");
}

TEST_F(DisplayTextTest, LiteralOnceLastsOneCall) {
  out_.LiteralOnce = true;
  DisplayText(out_, "@x@",
              {.foreground = 7, .row = 1, .column = 1, .codes = true});
  // Drops the bytes of the literal call, so the check below sees the second call alone.
  Sent();
  DisplayText(out_, "@x@",
              {.foreground = 7, .row = 1, .column = 1, .codes = true});
  // The text opens with a code, so the call's grey sequence has nothing to colour and is followed
  // at once by a reset.
  EXPECT_EQ(Sent(), Esc("1;1f") + kGrey + kReset + kBrightCyan + "x" + kReset +
                        kGrey + kReset);
}

// In local mode nothing goes to the line, but the sysop's side is still written.
TEST_F(DisplayTextTest, LocalModeSendsNothingAndStillShowsLocally) {
  caller_.LocalMode = true;
  DisplayText(out_, "alone",
              {.foreground = 14, .beep = true, .row = 3, .column = 5});
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(local_.RowText(3).substr(4, 5), "alone");
  EXPECT_EQ(local_.GetCell(3, 5).attr, 0x0E);
  // The bell is added to the line text after the local write, and only when there is a line, so it
  // reaches neither side here.
  EXPECT_EQ(local_.bells(), 0u);
}

// With the display off SysopSide no longer returns the local screen, so the row must keep what it
// had, while the caller's bytes are unaffected.
TEST_F(DisplayTextTest, LocalDisplayOffLeavesTheLocalScreen) {
  caller_.LocalDisplayOn = false;
  const LocalScreen before = local_;
  DisplayText(out_, "remote", {.row = 3, .column = 5});
  EXPECT_EQ(local_.RowText(3), before.RowText(3));
  EXPECT_EQ(Sent(), Esc("3;5f") + kWhite + "remote" + kReset);
}

// Without ANSI the text carries no position sequence; it lands at row 7, column 30 locally only
// because DisplayText sets the cursor before writing.
TEST_F(DisplayTextTest, NoAnsiTextIsShownLocallyAtTheOutputPosition) {
  caller_.Ansi = false;
  DisplayText(out_, "plain", {.foreground = 10, .row = 7, .column = 30});
  EXPECT_EQ(local_.RowText(7).substr(29, 5), "plain");
  EXPECT_EQ(out_.CursorColumn, 35);
}

// The column is (80 - length) / 2 rounded down, and 1 when fewer than two columns are free: 9
// characters give 71 / 2 = 35, and 77 give 3 / 2 = 1. At 81 characters centring is skipped and the
// given column 5 stands; an empty text gives 40.
TEST_F(DisplayTextTest, CentringPlacesTheText) {
  struct {
    int length;
    int column;
  } cases[] = {{9, 35}, {8, 36}, {76, 2}, {77, 1}, {78, 1},
               {79, 1}, {80, 1}, {81, 5}, {0, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    DisplayText(out_, std::string(static_cast<size_t>(c.length), 'x'),
                {.row = 2, .column = 5, .centre = true});
    const std::string position = Esc("2;" + std::to_string(c.column) + "f");
    // Only the leading position sequence is compared, since the colours and text after it do not
    // matter here.
    EXPECT_EQ(Sent().substr(0, position.size()), position);
  }
}

// "Presents" is centred at column 36 and its 8 characters leave the column at 44, where the second
// text goes on. The lone "^" there has no partner, so it is shown and counted: 44 + 10 = 54.
TEST_F(DisplayTextTest, RowAndColumnZeroContinueTheLastText) {
  DisplayText(out_, "Presents", {.foreground = 14, .row = 3, .centre = true});
  DisplayText(out_, "Version: ^", {.foreground = 11, .codes = true});
  EXPECT_EQ(Sent(), Esc("3;36f") + Esc("1;33;40m") + "Presents" + kReset +
                        Esc("3;44f") + kBrightCyan + "Version: ^" + kReset);
  EXPECT_EQ(local_.RowText(3).substr(35, 18), "PresentsVersion: ^");
  EXPECT_EQ(out_.CursorColumn, 54);
  ExpectCallerSeesTheLocalScreen();
}

// 75 + 10 would be 85, but the column is held at 80, so a text that continues from there is
// written at column 80 of the same row.
TEST_F(DisplayTextTest, TextReachingColumn80LeavesTheColumnAt80) {
  DisplayText(out_, "0123456789", {.row = 4, .column = 75});
  EXPECT_EQ(out_.CursorColumn, 80);
  DisplayText(out_, "z", {});
  EXPECT_EQ(Sent(), Esc("4;75f") + kWhite + "0123456789" + kReset +
                        Esc("4;80f") + kWhite + "z" + kReset);
}

// Filling the last cell of the bottom text row must not scroll the window; if it did, "top" would
// leave row 1 and the caller's screen would differ.
TEST_F(DisplayTextTest, FullRow23DoesNotScrollTheLocalScreen) {
  DisplayText(out_, "top", {.row = 1, .column = 1});
  DisplayText(out_, std::string(80, '='), {.row = 23, .column = 1});
  EXPECT_EQ(local_.RowText(1).substr(0, 3), "top");
  EXPECT_EQ(local_.RowText(23), std::string(80, '='));
  ExpectCallerSeesTheLocalScreen();
}

// Covers the 16 colours and the fallbacks. A foreground outside 0..15 becomes 15, a background
// outside 0..7 becomes 0, and with Color off each pair gives white on black.
TEST_F(DisplayTextTest, AnsiColourFragments) {
  struct {
    bool color;
    int fg, bg;
    const char* fg_fragment;
    const char* bg_fragment;
  } cases[] = {
      {true, 0, 0, "\x1b[0;30;", "40m"},  {true, 1, 1, "\x1b[0;34;", "44m"},
      {true, 2, 2, "\x1b[0;32;", "42m"},  {true, 3, 3, "\x1b[0;36;", "46m"},
      {true, 4, 4, "\x1b[0;31;", "41m"},  {true, 5, 5, "\x1b[0;35;", "45m"},
      {true, 6, 6, "\x1b[0;33;", "43m"},  {true, 7, 7, "\x1b[0;37;", "47m"},
      {true, 8, 8, "\x1b[1;30;", "40m"},  {true, 9, -1, "\x1b[1;34;", "40m"},
      {true, 10, 0, "\x1b[1;32;", "40m"}, {true, 11, 0, "\x1b[1;36;", "40m"},
      {true, 12, 0, "\x1b[1;31;", "40m"}, {true, 13, 0, "\x1b[1;35;", "40m"},
      {true, 14, 0, "\x1b[1;33;", "40m"}, {true, 15, 0, "\x1b[1;37;", "40m"},
      {true, 16, 0, "\x1b[1;37;", "40m"}, {true, -1, 0, "\x1b[1;37;", "40m"},
      {false, 4, 1, "\x1b[1;37;", "40m"}, {false, 0, 7, "\x1b[1;37;", "40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    caller_.Color = c.color;
    // Filled beforehand to show that AnsiColour replaces both strings and does not append to them.
    std::string fg = "old";
    std::string bg = "old";
    AnsiColour(out_, c.fg, c.bg, fg, bg);
    EXPECT_EQ(fg, c.fg_fragment);
    EXPECT_EQ(bg, c.bg_fragment);
    // Foreground and background sequences have one fixed length: 7 characters such as ESC "[1;33;"
    // and 3 such as "40m".
    EXPECT_EQ(AnsiColourSequence(out_, c.fg, c.bg).size(), 10u);
  }
}

// Only the prefix and the code character after it go; the closing code stays, so "*^a^" becomes
// "a^". The scan moves on one place after a removal, which skips the character that slid into the
// gap: in "*|*}*~*`%@" the pairs "*|", "*~" and "%@" go, and "*}" and "*`" stay.
TEST(StripColourCodesTest, RemovesPrefixedCodesFromTheStart) {
  struct {
    const char* text;
    int start;
    const char* result;
  } cases[] = {
      {"*^a^", 1, "a^"},
      {"%^ACTIVE^", 1, "ACTIVE^"},
      {"%*@x@", 1, "x@"},
      {"*%@x@", 1, "x@"},
      {"**^x^", 1, "*x^"},
      {"%%{", 1, "%"},
      {"a*b%c", 1, "a*b%c"},
      {"*^*^", 1, "*^"},
      {"x*^", 3, "x*^"},
      {"x*^", 2, "x"},  // A code right after a removed one is passed over.
      {"*|*}*~*`%@", 1, "*}*`"},
      {"end*", 1, "end*"},
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    StripColourCodes(text, c.start);
    EXPECT_EQ(text, c.result) << c.text << " from " << c.start;
  }
}

// Background 12 is reduced to 4 in the caller's variable, and 4 is ANSI 41. The local side is also
// given a line end after the clear sequence, which the line does not get.
TEST_F(DisplayTextTest, ClearScreenReducesTheBackgroundAndClearsBothSides) {
  int status_lines = 0;
  out_.ShowStatusLine = [&] { ++status_lines; };
  local_.PutCell(24, 1, Cell{'S', 0x70});
  DisplayText(out_, "old", {.row = 9, .column = 9});
  Sent();
  int background = 12;
  ClearScreen(out_, background);
  EXPECT_EQ(background, 4);
  EXPECT_EQ(Sent(), Esc("1;37;41m") + Esc("2J") + Esc("H"));
  EXPECT_EQ(out_.CursorRow, 1);
  EXPECT_EQ(out_.CursorColumn, 1);
  // The status line is repainted once per clear, and only when the sysop's side is the local
  // screen itself, not the hidden copy.
  EXPECT_EQ(status_lines, 1);
  for (int r = 1; r <= 23; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Attribute 0x4F is foreground 15 on background 4, so cleared cells take the reduced
      // background.
      ASSERT_EQ(local_.GetCell(r, c), (Cell{' ', 0x4F})) << r << "," << c;
    }
  }
}

// Tests both ends of each band: 8..15 lose 8, 16..23 lose 16, 24..31 lose 24, and anything above
// 31 becomes 0.
TEST_F(DisplayTextTest, ClearScreenBackgroundReduction) {
  struct {
    int given, reduced;
  } cases[] = {{0, 0},  {7, 7},  {8, 0},  {15, 7}, {16, 0},
               {23, 7}, {24, 0}, {31, 7}, {32, 0}, {200, 0}};
  for (const auto& c : cases) {
    int background = c.given;
    ClearScreen(out_, background);
    EXPECT_EQ(background, c.reduced) << c.given;
  }
}

// Without ANSI the local side is cleared through its window, rows 1 to 23, so whatever stands on
// rows 24 and 25 survives.
TEST_F(DisplayTextTest,
       ClearScreenWithoutAnsiSendsFormFeedAndKeepsRows24And25) {
  caller_.Ansi = false;
  local_.PutCell(24, 1, Cell{'S', 0x70});
  local_.PutCell(25, 80, Cell{'T', 0x70});
  DisplayText(out_, "old", {.row = 23, .column = 1});
  Sent();
  // A literal binds to the rvalue overload, where the reduced background is simply dropped.
  ClearScreen(out_, 1);
  EXPECT_EQ(Sent(), "\f");
  EXPECT_EQ(local_.RowText(23), std::string(80, ' '));
  // Here the colour comes from SetColour(15, 1), as no sequence is written: 0x1F is white on blue.
  EXPECT_EQ(local_.GetCell(1, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(local_.GetCell(24, 1), (Cell{'S', 0x70}));
  EXPECT_EQ(local_.GetCell(25, 80), (Cell{'T', 0x70}));
  EXPECT_EQ(local_.window_bottom(), 23);
}

TEST_F(DisplayTextTest, ClearScreenInLocalModeSendsNothing) {
  caller_.LocalMode = true;
  ClearScreen(out_, 0);
  EXPECT_EQ(Sent(), "");
}

// From row 22 the first step reaches row 23 with one line end. The next two would pass row 23, so
// each sends a second one: 1 + 2 + 2 = 5. An InputResult of exactly "\r" holds the extra ones
// back, leaving 3; "\r\r" does not.
TEST_F(DisplayTextTest, NewLinesPastRow23SendAnExtraLineEndEachStep) {
  struct {
    const char* input_result;
    std::string sent;
  } cases[] = {
      {"", "\r\n\r\n\r\n\r\n\r\n"},
      {"\r", "\r\n\r\n\r\n"},
      {"\r\r", "\r\n\r\n\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.size());
    input_result_ = c.input_result;
    LocalScreen fresh;
    fresh.SetWindow(1, 23);
    // The screen is overwritten in place, since the output keeps a reference to it, and each case
    // needs one that has not scrolled yet.
    local_ = fresh;
    DisplayText(out_, "five", {.row = 5, .column = 1});
    DisplayText(out_, "x", {.row = 22, .column = 40});
    Sent();
    NewLines(out_, 3);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(out_.CursorRow, 23);
    EXPECT_EQ(out_.CursorColumn, 1);
    // Locally the window scrolled twice.
    EXPECT_EQ(local_.RowText(3).substr(0, 4), "five");
    // The extra line ends go to the line only, so the local window scrolls by two: row 22 moves to
    // 20, as row 5 moved to 3.
    EXPECT_EQ(local_.GetCell(20, 40).ch, 'x');
    EXPECT_EQ(local_.cursor_row(), 23);
    EXPECT_EQ(local_.cursor_column(), 1);
  }
}

// The column is set back to 1 only for a count of at least 1, so it stays at 4 + 3 = 7.
TEST_F(DisplayTextTest, NewLinesBelowOneDoNothing) {
  DisplayText(out_, "abc", {.row = 4, .column = 4});
  Sent();
  NewLines(out_, 0);
  NewLines(out_, -2);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(out_.CursorRow, 4);
  EXPECT_EQ(out_.CursorColumn, 7);
}

TEST_F(DisplayTextTest, NewLineAfterAFullRowMovesOneLineLocally) {
  // The local cursor has wrapped already; the line break must not add a
  // second one, or the last rows would scroll away from the caller's.
  DisplayText(out_, std::string(80, '-'),
              {.row = 22, .column = 1, .new_line = true});
  // NewLines first puts the local cursor back to row 22, column 80, the output position, and so
  // its line end leads to row 23.
  EXPECT_EQ(local_.cursor_row(), 23);
  EXPECT_EQ(local_.RowText(22), std::string(80, '-'));
  EXPECT_EQ(out_.CursorRow, 23);
}

TEST_F(DisplayTextTest, LinesWithBreaksLookTheSameToTheCaller) {
  // Thirty lines run well past row 23, so both sides scroll, and the remainders take in all 16
  // foregrounds and all 8 backgrounds.
  for (int i = 1; i <= 30; ++i) {
    DisplayText(out_, "line " + std::to_string(i),
                {.foreground = i % 16,
                 .background = i % 8,
                 .new_line = true,
                 .codes = true});
  }
  // Ends without a line break, so the comparison also covers a bottom row with a coloured piece
  // and a plain tail.
  DisplayText(out_, "^end^ of it", {.codes = true});
  // A 24-row terminal: it scrolls where the sysop's window does.
  ExpectCallerSeesTheLocalScreen(24);
}

}  // namespace
}  // namespace qorvetta

namespace qorvetta {
namespace {

// The blink marking of a dark colour leaves the intensity as it was; the
// sysop's screen must not take it from the colour the previous call left for
// the direct video services.
TEST_F(DisplayTextTest, DarkBlinkingTextLooksTheSameOnBothSides) {
  // 1 and 7 are dark colours. -3 also counts as dark for the blink marking, being 7 or less,
  // although its colour sequence falls back to white.
  for (int foreground : {1, 7, -3}) {
    SCOPED_TRACE(foreground);
    DisplayText(out_, "first",
                {.foreground = foreground, .blink = true, .row = 2});
    // The first call left the local colour at 15 on 0, so this one would come out bright if the
    // marking inherited that intensity. No column is given, so each pass writes to the right of
    // the one before and all of them are still there for the final comparison.
    DisplayText(out_, "second",
                {.foreground = foreground, .blink = true, .row = 3});
  }
  ExpectCallerSeesTheLocalScreen();
}

}  // namespace
}  // namespace qorvetta
