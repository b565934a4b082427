// The local screen model: the console device's sequences, wrapping and
// scrolling inside the text window, and the direct video services.
#include "terminal/local_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qorvetta {
namespace {

const std::string kEsc = "\x1b";
// `body` holds the parameters and the final byte: Csi("5;10H") is Esc [ 5;10 H.
std::string Csi(const std::string& body) { return kEsc + "[" + body; }

// Fills every row with its own letter (row 1 'A', row 2 'B', ...).
void FillRows(LocalScreen& screen) {
  for (int r = 1; r <= LocalScreen::kRows; ++r) {
    for (int c = 1; c <= LocalScreen::kColumns; ++c) {
      // The tests below rely on these letters to see where a row went: row 23 is 'W', row 24 'X',
      // row 25 'Y'. PutCell() moves neither the cursor nor the window.
      screen.PutCell(r, c, Cell{static_cast<uint8_t>('A' + r - 1), 0x07});
    }
  }
}

std::string Row(char ch) { return std::string(80, ch); }

// The state expected after the bytes. No case in the table may print a glyph, since the loop also
// requires a blank screen.
struct SequenceCase {
  const char* name;
  std::string bytes;
  int row;
  int column;
  uint8_t attribute;
};

TEST(LocalScreenTest, SequencesMoveTheCursorAndSetTheColour) {
  // A start away from all edges, so that a move in each direction can be told from a clamped one.
  const std::string at10 = Csi("10;10H");
  // The colour values follow from applying the parameters in order. 1;33;44 gives 1Eh, and reverse
  // then keeps the bright bit and swaps 6 and 1, which is 69h. A tab goes to the next of columns
  // 9, 17, 25 and so on: from column 78 that would be 81, so it stops at 80.
  const SequenceCase cases[] = {
      {"CupH", Csi("5;10H"), 5, 10, 0x07},
      {"CupF", Csi("5;10f"), 5, 10, 0x07},
      {"CupNoParamsHomes", Csi("9;9H") + Csi("H"), 1, 1, 0x07},
      {"CupMissingRow", Csi(";7H"), 1, 7, 0x07},
      {"CupMissingColumn", Csi("12H"), 12, 1, 0x07},
      {"CupZerosAreOne", Csi("0;0f"), 1, 1, 0x07},
      {"CupClampedToScreen", Csi("99;200H"), 25, 80, 0x07},
      {"CupHugeNumber", Csi("99999999999999999999999;5H"), 25, 5, 0x07},
      {"Up", at10 + Csi("3A"), 7, 10, 0x07},
      {"UpMissingIsOne", at10 + Csi("A"), 9, 10, 0x07},
      {"UpZeroIsOne", at10 + Csi("0A"), 9, 10, 0x07},
      {"UpStopsAtTop", at10 + Csi("50A"), 1, 10, 0x07},
      {"Down", at10 + Csi("2B"), 12, 10, 0x07},
      {"DownStopsAtBottom", at10 + Csi("99B"), 25, 10, 0x07},
      {"Right", at10 + Csi("5C"), 10, 15, 0x07},
      {"RightStopsAtColumn80", at10 + Csi("999C"), 10, 80, 0x07},
      {"Left", at10 + Csi("3D"), 10, 7, 0x07},
      {"LeftStopsAtColumn1", at10 + Csi("99D"), 10, 1, 0x07},
      {"SaveRestore", Csi("4;6H") + Csi("s") + Csi("20;20H") + Csi("u"), 4, 6,
       0x07},
      {"CarriageReturn", Csi("4;6H") + "\r", 4, 1, 0x07},
      {"LineFeedKeepsColumn", Csi("4;6H") + "\n", 5, 6, 0x07},
      {"BackspaceIsNotDestructive", Csi("4;6H") + "\b", 4, 5, 0x07},
      {"BackspaceStopsAtColumn1", "\b\b", 1, 1, 0x07},
      {"TabFromColumn1", "\t", 1, 9, 0x07},
      {"TabFromColumn4", Csi("1;4H") + "\t", 1, 9, 0x07},
      {"TabFromAStop", Csi("1;9H") + "\t", 1, 17, 0x07},
      {"TabStopsAtColumn80", Csi("1;78H") + "\t", 1, 80, 0x07},
      {"SgrReset", Csi("1;5;44m") + Csi("0m"), 1, 1, 0x07},
      {"SgrMissingIsReset", Csi("1;31m") + Csi("m"), 1, 1, 0x07},
      {"SgrBright", Csi("1m"), 1, 1, 0x0F},
      {"SgrBlink", Csi("5m"), 1, 1, 0x87},
      {"SgrReverse", Csi("7m"), 1, 1, 0x70},
      {"SgrReverseKeepsBright", Csi("1;33;44m") + Csi("7m"), 1, 1, 0x69},
      {"SgrConcealed", Csi("44m") + Csi("8m"), 1, 1, 0x11},
      {"SgrRedIsPcFour", Csi("31m"), 1, 1, 0x04},
      {"SgrGreen", Csi("32m"), 1, 1, 0x02},
      {"SgrYellowIsPcBrown", Csi("33m"), 1, 1, 0x06},
      {"SgrBlueIsPcOne", Csi("34m"), 1, 1, 0x01},
      {"SgrMagenta", Csi("35m"), 1, 1, 0x05},
      {"SgrCyanIsPcThree", Csi("36m"), 1, 1, 0x03},
      {"SgrBlackOnWhite", Csi("30;47m"), 1, 1, 0x70},
      {"SgrBrightYellowOnBlue", Csi("1;33;44m"), 1, 1, 0x1E},
      {"SgrBlinkingWhiteOnRed", Csi("5;1;37;41m"), 1, 1, 0xCF},
      {"SgrUnknownIgnored", Csi("4;90m"), 1, 1, 0x07},
      {"ThousandParameters",
       [] {
         // The first two parameters must still count, however many follow them.
         std::string s = kEsc + "[3;4";
         for (int i = 0; i < 1000; ++i) s += ";77";
         return s + "H";
       }(),
       3, 4, 0x07},
      {"ThousandSgrParameters",
       [] {
         // The string ends in an empty place after the last ';'. The expected 87h means that blink
         // survives; a zero taken from that place would reset the colour to 07h.
         std::string s = kEsc + "[";
         for (int i = 0; i < 1000; ++i) s += "5;";
         return s + "m";
       }(),
       1, 1, 0x87},
      {"PrivateSequenceDropped", Csi("5;5H") + Csi("?7h"), 5, 5, 0x07},
      {"OtherEraseDropped", Csi("5;5H") + Csi("1K") + Csi("0J"), 5, 5, 0x07},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen;
    screen.Write(c.bytes);
    EXPECT_EQ(screen.cursor_row(), c.row);
    EXPECT_EQ(screen.cursor_column(), c.column);
    // SGR inside Write() changes the driver's own colour. attribute() is the separate one that
    // SetColour() sets, and it would stay 07h here.
    EXPECT_EQ(screen.ansi_attribute(), c.attribute);
    for (int r = 1; r <= LocalScreen::kRows; ++r) {
      // Catches a sequence whose bytes leak onto the screen as text.
      ASSERT_EQ(screen.RowText(r), Row(' ')) << "row " << r;
    }
  }
}

TEST(LocalScreenTest, SequenceSplitAcrossWritesStillActs) {
  LocalScreen screen;
  // After this call the parser must no longer report plain text, or Write() would draw the "[5" of
  // the next call as a run of glyphs.
  screen.Write(kEsc);
  screen.Write("[5");
  screen.Write(";6H");
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 6);
  EXPECT_EQ(screen.RowText(1), Row(' '));
}

TEST(LocalScreenTest, UnknownSequencesAndLoneEscapesShowNothing) {
  LocalScreen screen;
  // The unknown final byte X ends its sequence, so 'z' is a glyph at column 5. Esc Q loses the Esc
  // and shows 'Q' at column 6. Of the two Escs the second starts the SGR, so '!' lands at column 7
  // in bright, 0Fh.
  screen.Write(Csi("5;5H") + Csi("2Xz") + kEsc + "Q" + kEsc + kEsc + "[1m!");
  EXPECT_EQ(screen.RowText(5).substr(4, 3), "zQ!");
  EXPECT_EQ(screen.GetCell(5, 7).attr, 0x0F);
  EXPECT_EQ(screen.cursor_column(), 8);
}

TEST(LocalScreenTest, TextTakesTheCurrentAttributeAndControlBytesShowGlyphs) {
  LocalScreen screen;
  // Bytes below space end Write()'s run of glyphs and come through the parser one by one; 01h and
  // 1Ah have no action in Teletype() and are drawn like letters.
  screen.Write(Csi("1;33;44m") + "Hi\x01\x1a");
  EXPECT_EQ(screen.GetCell(1, 1), (Cell{'H', 0x1E}));
  EXPECT_EQ(screen.GetCell(1, 2), (Cell{'i', 0x1E}));
  EXPECT_EQ(screen.GetCell(1, 3), (Cell{0x01, 0x1E}));
  EXPECT_EQ(screen.GetCell(1, 4), (Cell{0x1A, 0x1E}));
  EXPECT_EQ(screen.GetCell(1, 5), Cell{});
}

TEST(LocalScreenTest, ClearScreenFillsTheWindowInTheAttributeAndHomes) {
  LocalScreen screen;
  FillRows(screen);
  // No window was set, so it is still rows 1 to 25 and 2J clears the whole screen. The colour is
  // bright 8 plus white 7 on PC blue 1: 1Fh.
  screen.Write(Csi("10;10H") + Csi("1;37;44m") + Csi("2J"));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(screen.GetCell(r, c), (Cell{' ', 0x1F})) << r << "," << c;
    }
  }
}

TEST(LocalScreenTest, ClearScreenLeavesTheStatusRowsOutsideTheWindow) {
  LocalScreen screen;
  FillRows(screen);
  const std::string row24 = screen.RowText(24);
  // Must come after FillRows() and before the 2J, which clears just the rows of the window in
  // force.
  screen.SetWindow(1, 23);
  screen.Write(Csi("10;10H") + Csi("2J"));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(24), row24);
}

TEST(LocalScreenTest, EraseToEndOfLineKeepsTheCursor) {
  // A missing parameter reads as 0, so both forms mean "to the end of the line".
  for (const char* k : {"K", "0K"}) {
    SCOPED_TRACE(k);
    LocalScreen screen;
    // The erase starts at the cursor's own column and uses the colour in force then: column 2
    // keeps 07h, column 3 onwards turns to 47h, ANSI red being PC colour 4.
    screen.Write(Csi("3;1H") + "abcdef" + Csi("3;3H") + Csi("41m") + Csi(k));
    EXPECT_EQ(screen.RowText(3), "ab" + std::string(78, ' '));
    EXPECT_EQ(screen.GetCell(3, 2).attr, 0x07);
    EXPECT_EQ(screen.GetCell(3, 3).attr, 0x47);
    EXPECT_EQ(screen.GetCell(3, 80).attr, 0x47);
    EXPECT_EQ(screen.cursor_column(), 3);
  }
}

TEST(LocalScreenTest, WritingColumn80MovesToTheNextLine) {
  LocalScreen screen;
  // Row 5 is not the window's last row, so 'b' in column 80 moves the cursor to row 6 at once and
  // 'c' is drawn at its start.
  screen.Write(Csi("5;79H") + "abc");
  EXPECT_EQ(screen.GetCell(5, 79).ch, 'a');
  EXPECT_EQ(screen.GetCell(5, 80).ch, 'b');
  EXPECT_EQ(screen.GetCell(6, 1).ch, 'c');
  EXPECT_EQ(screen.cursor_row(), 6);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(LocalScreenTest, FullLastWindowRowScrollsOnlyAtTheNextGlyph) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(1, 23);
  // The eightieth 'x' leaves the wrap pending: the cursor stays in column 80 and nothing has
  // scrolled yet.
  screen.Write(Csi("23;1H") + Row('x'));
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 80);
  EXPECT_EQ(screen.RowText(1), Row('A'));
  EXPECT_EQ(screen.RowText(23), Row('x'));

  // The pending wrap is carried out before the glyph is drawn: the window scrolls, the row of 'x'
  // moves to row 22, and 'y' starts a blank row 23.
  screen.Write("y");
  EXPECT_EQ(screen.RowText(1), Row('B'));
  EXPECT_EQ(screen.RowText(22), Row('x'));
  EXPECT_EQ(screen.RowText(23), "y" + std::string(79, ' '));
  EXPECT_EQ(screen.RowText(24), Row('X'));
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(LocalScreenTest, LineFeedsScrollRows1To23AndNeverRows24And25) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(1, 23);
  screen.Write(Csi("1;37;44m") + Csi("20;5H"));
  screen.Write("\r\n\r\n\r\n\r\n\r\n");  // three lines to row 23, two scroll
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.RowText(1), Row('C'));
  // Two scrolls bring old row 23, 'W', up to row 21; the two rows below it are new and blank in
  // the driver's colour.
  EXPECT_EQ(screen.RowText(21), Row('W'));
  EXPECT_EQ(screen.RowText(22), Row(' '));
  EXPECT_EQ(screen.GetCell(22, 1).attr, 0x1F);
  EXPECT_EQ(screen.RowText(23), Row(' '));
  EXPECT_EQ(screen.RowText(24), Row('X'));
  EXPECT_EQ(screen.RowText(25), Row('Y'));

  std::string many;
  // Forty lines are more than the window's 23 rows, so its old contents are gone, yet rows 24 and
  // 25 must keep their letters.
  for (int i = 0; i < 40; ++i) many += "line\r\n";
  screen.Write(many);
  EXPECT_EQ(screen.RowText(24), Row('X'));
  EXPECT_EQ(screen.RowText(25), Row('Y'));
  // The text ends with CR LF, which leaves the cursor on a blank row 23 and the last "line" one
  // row above.
  EXPECT_EQ(screen.RowText(22).substr(0, 5), "line ");
}

TEST(LocalScreenTest, WholeScreenWindowScrollsRow25) {
  LocalScreen screen;
  FillRows(screen);
  // The window reaches to row 25 by default, so the line feed there meets the window's bottom and
  // scrolls.
  screen.Write(Csi("25;1H") + "\n");
  EXPECT_EQ(screen.RowText(1), Row('B'));
  EXPECT_EQ(screen.RowText(24), Row('Y'));
  EXPECT_EQ(screen.RowText(25), Row(' '));
}

// Write() puts a run of glyphs on a row at a time; Teletype() one at a time.
// From any window and cursor, both must leave the same screen.
TEST(LocalScreenTest, GlyphRunsLandAsOneGlyphAtATime) {
  struct RunCase {
    const char* name;
    int top, bottom, row, column;
    std::string text;
  };
  std::string long_text;
  // 2000 glyphs are 25 full rows. The pattern repeats after 95 characters, not 80, so neighbouring
  // rows differ and a row in the wrong place shows.
  for (int i = 0; i < 2000; ++i) {
    long_text.push_back(static_cast<char>(' ' + i % 95));
  }
  // CR, LF, BS and BEL act alike on both paths. Tab and Esc are left out on purpose: Write()
  // interprets them, while Teletype() draws them as glyphs.
  const std::string controls = "abcdefghijkl\rmn\nop\bqr\astu";
  // On row 25 below the window the wrap cannot move down: of "abcdef" from column 78, "abc" fills
  // the row, and "def" then overwrites columns 1 to 3 of the same row.
  const RunCase cases[] = {
      {"InsideARow", 1, 23, 5, 10, "abc"},
      {"EndsInColumn80", 1, 23, 5, 71, Row('x').substr(0, 10)},
      {"WrapsMidRow", 1, 23, 5, 79, "abcdef"},
      {"FillsTheWindowFoot", 1, 23, 23, 1, Row('x')},
      {"ScrollsAtTheFoot", 1, 23, 23, 75, "abcdefghij"},
      {"LastScreenRowBelowTheWindow", 1, 23, 25, 78, "abcdef"},
      {"WholeScreenWindow", 1, 25, 24, 1, long_text},
      {"OneRowWindow", 10, 10, 10, 1, long_text},
      {"BelowAWindowRow24", 3, 12, 24, 40, long_text},
      {"RunsBetweenControls", 1, 23, 20, 70,
       controls + long_text + "\r\n\r\nv"},
      {"HighBytes", 1, 23, 23, 60, "\xb0\xb1\xb2\xdb\x7f\xff" + Row('\xdb')},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen runs;
    FillRows(runs);
    runs.SetWindow(c.top, c.bottom);
    runs.SetCursor(c.row, c.column);
    // Copied after the setup, so that both start alike. No colour may be set in between: Write()
    // draws in the driver's colour and Teletype() in SetColour()'s, and they agree here because
    // both are still 07h.
    LocalScreen glyphs = runs;
    runs.Write(c.text);
    glyphs.TeletypeText(c.text);
    EXPECT_EQ(ImageOf(runs), ImageOf(glyphs));
    // Compares what the image leaves out as well: the window, the colours, the parser and the
    // pending wrap.
    EXPECT_TRUE(runs == glyphs);
    // What comes next meets the same state (a pending wrap included).
    runs.Write("z");
    glyphs.Teletype('z');
    EXPECT_EQ(ImageOf(runs), ImageOf(glyphs));
  }
}

// A scroll moves where rows are kept, not what a reader sees of them.
TEST(LocalScreenTest, ScreensWithTheSameCellsAreEqualHoweverScrolled) {
  LocalScreen scrolled;
  // On a blank screen this changes just the order in which the rows are stored, so equality has to
  // compare through that order and not the raw arrays.
  scrolled.ScrollUp();
  EXPECT_TRUE(scrolled == LocalScreen());
  // The counter-check: a single differing cell must make the screens unequal.
  scrolled.PutCell(1, 1, Cell{'a', 0x07});
  EXPECT_FALSE(scrolled == LocalScreen());
}

TEST(LocalScreenTest, LineFeedBelowTheWindowScrollsNothing) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(1, 23);
  // On row 25 a line feed is neither at the window's bottom nor able to move down, so it does
  // nothing; from row 24 it moves to 25 without scrolling.
  screen.Write(Csi("25;1H") + "\n\n" + Csi("24;1H") + "\n");
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.RowText(1), Row('A'));
  EXPECT_EQ(screen.RowText(25), Row('Y'));
}

TEST(LocalScreenTest, BellsAreCounted) {
  LocalScreen screen;
  screen.Write("\a\a");
  screen.Teletype(7);
  screen.Bell();
  // Two through Write(), one through Teletype(), one direct. None of them may leave a glyph on row
  // 1.
  EXPECT_EQ(screen.bells(), 4u);
  EXPECT_EQ(screen.RowText(1), Row(' '));
}

TEST(LocalScreenTest, RandomBytesNeverLeaveTheScreen) {
  // Half the stream is any byte; half is drawn from the bytes sequences are
  // made of, so that long and broken sequences come up often.
  const std::string alphabet = "\x1b\x1b[[[;;0123456789HfJKABCDsum?\r\n\b\t\a";
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20240615);
  LocalScreen screen;
  screen.SetWindow(1, 23);
  std::string chunk;
  size_t written = 0;
  while (written < (1u << 20)) {
    chunk.clear();
    const size_t n = random() % 512 + 1;
    // Switches the source about every 4096 bytes: bytes 0 to 4095 are arbitrary, 4096 to 8191 come
    // from the alphabet, and so on. A chunk keeps the source it started with.
    const bool sequences = (written / 4096) % 2 == 1;
    for (size_t i = 0; i < n; ++i) {
      chunk.push_back(sequences ? alphabet[random() % alphabet.size()]
                                : static_cast<char>(random() & 0xFF));
    }
    screen.Write(chunk);
    written += n;
    // Rows and columns index the cell storage directly, so a cursor outside these limits would
    // write outside it.
    ASSERT_GE(screen.cursor_row(), 1);
    ASSERT_LE(screen.cursor_row(), 25);
    ASSERT_GE(screen.cursor_column(), 1);
    ASSERT_LE(screen.cursor_column(), 80);
  }
}

TEST(LocalScreenTest, PrintWrapsButNeverScrollsPastTheWindowFoot) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(1, 25);
  screen.SetColour(0, 7);
  screen.SetCursor(24, 1);
  // Exactly one row of spaces. Row 24 is not the window's foot, so Print() moves on to row 25 at
  // once.
  screen.Print(std::string(80, ' '));
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
  // Eighty dashes fill row 25 and the other five are dropped; the cursor stays in column 80 and
  // row 1 keeps its 'A', so nothing scrolled.
  screen.Print(std::string(85, '-'));
  EXPECT_EQ(screen.RowText(24), Row(' '));
  EXPECT_EQ(screen.GetCell(24, 1).attr, 0x70);
  EXPECT_EQ(screen.RowText(25), Row('-'));
  EXPECT_EQ(screen.RowText(1), Row('A'));
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 80);
}

TEST(LocalScreenTest, TeletypeActsOnControlsAndScrollsInTheWindow) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(1, 23);
  screen.SetCursor(23, 79);
  // 'a' and 'b' fill columns 79 and 80 of row 23. 'c' carries out the pending wrap, which scrolls
  // them to row 22, and lands in column 1. BS and CR both bring the cursor back there without
  // erasing, and 'd' replaces 'c'.
  for (uint8_t ch : {'a', 'b', 'c', '\b', '\r', 'd'}) screen.Teletype(ch);
  EXPECT_EQ(screen.RowText(22).substr(78), "ab");
  EXPECT_EQ(screen.RowText(23).substr(0, 2), "d ");
  EXPECT_EQ(screen.RowText(24), Row('X'));
}

TEST(LocalScreenTest, WindowAndClears) {
  LocalScreen screen;
  FillRows(screen);
  screen.SetWindow(3, 5);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 1);
  screen.SetColour(15, 1);
  // Outside the window on purpose: ClearWindow() must bring the cursor back to the window's top
  // row.
  screen.SetCursor(9, 9);
  screen.ClearWindow();
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.RowText(2), Row('B'));
  EXPECT_EQ(screen.RowText(3), Row(' '));
  EXPECT_EQ(screen.GetCell(5, 80), (Cell{' ', 0x1F}));
  EXPECT_EQ(screen.RowText(6), Row('F'));

  screen.SetWindow(30, -4);  // clamped: rows 25..25
  // The top is clamped first and is then the lower limit for the bottom, so a bottom above the top
  // gives a window of one row.
  EXPECT_EQ(screen.window_top(), 25);
  EXPECT_EQ(screen.window_bottom(), 25);

  // Back to 07h, so that the cleared cells and the colour match those of a new screen in the
  // comparison below.
  screen.SetColour(7, 0);
  screen.SetCursor(9, 9);
  screen.ClearAll();
  // ClearAll() leaves the window as it was, and equality includes the window, so the expected
  // screen needs the same one. SetWindow() puts the cursor on row 25, hence the SetCursor() after
  // it.
  EXPECT_EQ(screen, LocalScreen([] {
              LocalScreen s;
              s.SetWindow(25, 25);
              s.SetCursor(1, 1);
              return s;
            }()));
}

TEST(LocalScreenTest, CellsOutsideTheScreenAreBlankAndUnwritable) {
  LocalScreen screen;
  screen.PutCell(0, 1, Cell{'x', 0x4F});
  screen.PutCell(26, 1, Cell{'x', 0x4F});
  // Without the range check column 81 of row 1 would be the first cell of the row stored after it.
  screen.PutCell(1, 81, Cell{'x', 0x4F});
  EXPECT_EQ(screen, LocalScreen());
  screen.PutCell(25, 80, Cell{'z', 0x4F});
  EXPECT_EQ(screen.GetCell(25, 80), (Cell{'z', 0x4F}));
  EXPECT_EQ(screen.GetCell(0, 0), Cell{});
  EXPECT_EQ(screen.GetCell(25, 81), Cell{});
  // Unlike a cell write, a cursor move outside the screen is not ignored but clamped to the
  // nearest edge.
  screen.SetCursor(-5, 500);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 80);
}

TEST(LocalScreenTest, AttributeOfAColourPair) {
  // Foregrounds 16 to 31 are 0 to 15 with blink: 28 is 12 plus 80h, so 8Ch. Any other foreground
  // out of range becomes 15, so -1 on 2 gives 2Fh, and a background outside 0 to 7 counts as
  // black.
  struct {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07},  {15, 4, 0x4F}, {14, 4, 0x4E}, {0, 7, 0x70},
               {28, 0, 0x8C}, {31, 4, 0xCF}, {16, 7, 0xF0}, {99, 0, 0x0F},
               {-1, 2, 0x2F}, {7, 9, 0x07}};
  for (const auto& c : cases) {
    EXPECT_EQ(Attribute(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
  }
  LocalScreen screen;
  screen.SetColour(28, 1);
  EXPECT_EQ(screen.attribute(), 0x9C);
}

}  // namespace
}  // namespace qorvetta
