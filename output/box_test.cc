// Boxes, clear-to-end-of-line and the screen save: cells of the local screen,
// bytes on the line, and both sides agreeing.
#include "output/box.h"

#include <gtest/gtest.h>

#include <string>

#include "output/display_text.h"
#include "tests/fixtures/screen_test_fixture.h"

namespace qorvetta {
namespace {

using BoxTest = ScreenTest;

std::string Chars(int ch, int n) {
  return std::string(static_cast<size_t>(n), static_cast<char>(ch));
}

// Fills rows 1-23 with '.' in yellow on black, so shadows have something to
// dim, and row 24 with a status line in black on grey.
void FillScreen(LocalScreen& local) {
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      local.PutCell(r, c, r == 24 ? Cell{'S', 0x70} : Cell{'.', 0x0E});
    }
  }
}

// Expects `count` cells from (row, column) to hold `ch` in `attr`.
void ExpectRun(const LocalScreen& local, int row, int column, int count, int ch,
               uint8_t attr) {
  for (int c = column; c < column + count; ++c) {
    ASSERT_EQ(local.GetCell(row, c), (Cell{static_cast<uint8_t>(ch), attr}))
        << "row " << row << " column " << c;
  }
}

TEST_F(BoxTest, BannerFilledBoxHasABlueBorderAroundARedFilling) {
  std::string no_title;
  DrawBox(out_, {5, 26, 9, 52, 0, 4, 1, 1, 4, 176, -1, 0, 0}, no_title);
  for (int row : {5, 9}) ExpectRun(local_, row, 26, 27, ' ', 0x14);
  for (int row = 6; row <= 8; ++row) {
    ExpectRun(local_, row, 26, 1, ' ', 0x14);
    ExpectRun(local_, row, 27, 25, 176, 0x41);
    ExpectRun(local_, row, 52, 1, ' ', 0x14);
    EXPECT_EQ(local_.GetCell(row, 25), Cell{});
    EXPECT_EQ(local_.GetCell(row, 53), Cell{});
  }
  EXPECT_EQ(local_.RowText(4), std::string(80, ' '));
  EXPECT_EQ(local_.RowText(10), std::string(80, ' '));
  EXPECT_EQ(local_.attribute(), 0x41);  // the fill colours are left current
  ExpectCallerSeesTheLocalScreen();
}

TEST_F(BoxTest, BannerDoubleFrameIsDrawnAndItsInsideLeftAlone) {
  local_.PutCell(15, 40, Cell{'k', 0x0C});
  std::string no_title;
  DrawBox(out_, {13, 10, 18, 69, 2, 15, 0, 0, 0, 0, -1, 0, 0}, no_title);
  EXPECT_EQ(Sent().substr(0, 19 + 58),
            Esc("13;10f") + Esc("1;37;40m") + Chars(201, 1) + Chars(205, 58));
  ExpectRun(local_, 13, 10, 1, 201, 0x0F);
  ExpectRun(local_, 13, 11, 58, 205, 0x0F);
  ExpectRun(local_, 13, 69, 1, 187, 0x0F);
  for (int row = 14; row <= 17; ++row) {
    ExpectRun(local_, row, 10, 1, 186, 0x0F);
    if (row != 15) ExpectRun(local_, row, 11, 58, ' ', 0x07);
    ExpectRun(local_, row, 69, 1, 186, 0x0F);
  }
  ExpectRun(local_, 18, 10, 1, 200, 0x0F);
  ExpectRun(local_, 18, 11, 58, 205, 0x0F);
  ExpectRun(local_, 18, 69, 1, 188, 0x0F);
  EXPECT_EQ(local_.GetCell(15, 40), (Cell{'k', 0x0C}));
  EXPECT_EQ(local_.attribute(), 0x0F);
}

TEST_F(BoxTest, PromptBoxIsABlueBorderOnly) {
  FillScreen(local_);
  std::string no_title;
  DrawBox(out_, {5, 10, 12, 60, 0, 4, 1, 0, 0, 0, -1, 0, 0}, no_title);
  for (int row : {5, 12}) ExpectRun(local_, row, 10, 51, ' ', 0x14);
  for (int row = 6; row <= 11; ++row) {
    ExpectRun(local_, row, 10, 1, ' ', 0x14);
    ExpectRun(local_, row, 11, 49, '.', 0x0E);
    ExpectRun(local_, row, 60, 1, ' ', 0x14);
  }
}

TEST_F(BoxTest, FrameStyles) {
  struct {
    int style;
    int corners[4];  // top left, top right, bottom left, bottom right
    int side, edge;
  } cases[] = {
      {1, {218, 191, 192, 217}, 179, 196}, {2, {201, 187, 200, 188}, 186, 205},
      {3, {214, 183, 211, 189}, 186, 196}, {4, {213, 184, 212, 190}, 179, 205},
      {7, {' ', ' ', ' ', ' '}, ' ', ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    std::string no_title;
    DrawBox(out_, {2, 3, 4, 6, c.style, 15, 0, 0, 0, 0, -1, 0, 0}, no_title);
    EXPECT_EQ(
        local_.RowText(2).substr(2, 4),
        Chars(c.corners[0], 1) + Chars(c.edge, 2) + Chars(c.corners[1], 1));
    EXPECT_EQ(local_.RowText(3).substr(2, 4),
              Chars(c.side, 1) + "  " + Chars(c.side, 1));
    EXPECT_EQ(
        local_.RowText(4).substr(2, 4),
        Chars(c.corners[2], 1) + Chars(c.edge, 2) + Chars(c.corners[3], 1));
  }
}

TEST_F(BoxTest, TitleFitsInsideWidthLessFour) {
  struct {
    int length;
    bool kept;
  } cases[] = {{14, true}, {15, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string title(static_cast<size_t>(c.length), 'T');
    DrawBox(out_, {2, 1, 4, 20, 1, 15, 1, 0, 0, 0, -1, 14, 4}, title);
    EXPECT_EQ(title, c.kept ? std::string(14, 'T') : "");
    const std::string top = local_.RowText(2).substr(0, 20);
    if (c.kept) {
      EXPECT_EQ(top, Chars(218, 1) + Chars(180, 1) + " " + title + " " +
                         Chars(195, 1) + Chars(191, 1));
    } else {
      EXPECT_EQ(top, Chars(218, 1) + Chars(196, 18) + Chars(191, 1));
    }
  }
}

TEST_F(BoxTest, OddTitleSpaceGoesAfterTheTitle) {
  std::string title = "abc";
  DrawBox(out_, {2, 1, 4, 20, 1, 15, 1, 0, 0, 0, -1, 14, 4}, title);
  EXPECT_EQ(local_.RowText(2).substr(0, 21),
            Chars(218, 1) + Chars(196, 5) + Chars(180, 1) + " abc " +
                Chars(195, 1) + Chars(196, 6) + Chars(191, 1) + " ");
  ExpectRun(local_, 2, 1, 1, 218, 0x1F);
  EXPECT_EQ(local_.GetCell(2, 7), (Cell{180, 0x1F}));
  for (int c = 8; c <= 12; ++c) EXPECT_EQ(local_.GetCell(2, c).attr, 0x4E);
  EXPECT_EQ(local_.GetCell(2, 13), (Cell{195, 0x1F}));
  EXPECT_EQ(local_.GetCell(2, 20), (Cell{191, 0x1F}));
}

TEST_F(BoxTest, ShadowRedrawsTheCellsBesideAndBelowDimmed) {
  for (int row = 1; row <= 10; ++row) {
    DisplayText(out_, std::string(80, '.'),
                {.foreground = 14, .row = row, .column = 1});
  }
  std::string no_title;
  DrawBox(out_, {3, 10, 6, 30, 1, 15, 0, 0, 0, 0, 1, 0, 0}, no_title);
  for (int row = 4; row <= 6; ++row) ExpectRun(local_, row, 31, 2, '.', 0x16);
  ExpectRun(local_, 7, 10, 2, '.', 0x0E);
  ExpectRun(local_, 7, 12, 21, '.', 0x16);
  ExpectRun(local_, 7, 33, 1, '.', 0x0E);
  ExpectRun(local_, 3, 31, 2, '.', 0x0E);
  ExpectCallerSeesTheLocalScreen();
}

TEST_F(BoxTest, ShadowBelowRow23IsDrawnOverTheBottomEdge) {
  FillScreen(local_);
  std::string no_title;
  DrawBox(out_, {20, 10, 23, 30, 1, 15, 0, 0, 0, 0, 0, 0, 0}, no_title);
  ExpectRun(local_, 23, 10, 1, 192, 0x0F);
  ExpectRun(local_, 23, 11, 1, 196, 0x0F);
  // The status row's black on grey read from row 24: dark grey on black.
  ExpectRun(local_, 23, 12, 21, 'S', 0x08);
  ExpectRun(local_, 24, 1, 80, 'S', 0x70);
  for (int row = 21; row <= 22; ++row) ExpectRun(local_, row, 31, 2, '.', 0x06);
  EXPECT_EQ(local_.RowText(1), std::string(80, '.'));  // nothing scrolled
}

TEST_F(BoxTest, ShadowStopsAtColumn80) {
  FillScreen(local_);
  std::string no_title;
  DrawBox(out_, {3, 60, 6, 79, 2, 15, 0, 0, 0, 0, 1, 0, 0}, no_title);
  EXPECT_NE(Sent().find(Esc("4;80f") + Esc("0;33;44m") + "." + kReset),
            std::string::npos);
  for (int row = 4; row <= 6; ++row) ExpectRun(local_, row, 80, 1, '.', 0x16);
  ExpectRun(local_, 7, 62, 19, '.', 0x16);
  ExpectRun(local_, 7, 61, 1, '.', 0x0E);
  EXPECT_EQ(local_.RowText(1), std::string(80, '.'));
}

TEST_F(BoxTest, DarkCellsGetADarkGreyShadow) {
  local_.PutCell(4, 6, Cell{'q', 0x03});
  std::string no_title;
  DrawBox(out_, {2, 1, 5, 4, 1, 15, 0, 0, 0, 0, 2, 0, 0}, no_title);
  EXPECT_EQ(local_.GetCell(4, 5), (Cell{' ', 0x28}));
  EXPECT_EQ(local_.GetCell(4, 6), (Cell{'q', 0x28}));
}

TEST_F(BoxTest, BoxWithNoInsideDrawsItsCornersOnly) {
  std::string title = "x";
  DrawBox(out_, {5, 10, 6, 10, 1, 15, 0, 1, 1, 'f', 3, 0, 0}, title);
  DrawBox(out_, {8, 10, 9, 11, 1, 15, 0, 1, 1, 'f', 3, 0, 0}, title);
  EXPECT_EQ(title, "");
  EXPECT_EQ(local_.RowText(8).substr(9, 2), Chars(218, 1) + Chars(191, 1));
  EXPECT_EQ(local_.RowText(9).substr(9, 2), Chars(192, 1) + Chars(217, 1));
}

TEST_F(BoxTest, ClearToEolOutsideTheTextAreaDoesNothing) {
  const int positions[][2] = {{24, 1}, {25, 1}, {0, 1}, {5, 0}, {5, 81}};
  FillScreen(local_);
  DisplayText(out_, "x", {.row = 4, .column = 4});
  Sent();
  const LocalScreen before = local_;
  for (const auto& p : positions) {
    ClearToEol(out_, p[0], p[1], 1);
    EXPECT_EQ(Sent(), "") << p[0] << "," << p[1];
  }
  EXPECT_EQ(local_, before);
  EXPECT_EQ(out_.CursorRow, 4);
  EXPECT_EQ(out_.CursorColumn, 5);
}

TEST_F(BoxTest, ClearToEolErasesInTheBackgroundOnBothSides) {
  FillScreen(local_);
  ClearToEol(out_, 23, 5, 1);
  const std::string position = Esc("23;5f") + Esc("0;30;40m") + kReset;
  EXPECT_EQ(Sent(), position + Esc("1;37;44m") + Esc("0K") + position);
  ExpectRun(local_, 23, 1, 4, '.', 0x0E);
  ExpectRun(local_, 23, 5, 76, ' ', 0x1F);
  EXPECT_EQ(local_.RowText(22), std::string(80, '.'));  // nothing scrolled
  EXPECT_EQ(local_.cursor_row(), 23);
  EXPECT_EQ(local_.cursor_column(), 5);
  EXPECT_EQ(out_.CursorRow, 23);
  EXPECT_EQ(out_.CursorColumn, 5);
}

TEST_F(BoxTest, ClearToEolInLocalModeKeepsTheOutputPosition) {
  caller_.LocalMode = true;
  FillScreen(local_);
  DisplayText(out_, "x", {.row = 4, .column = 4});
  ClearToEol(out_, 10, 70, 0);
  EXPECT_EQ(Sent(), "");
  ExpectRun(local_, 10, 70, 11, ' ', 0x0F);
  ExpectRun(local_, 10, 69, 1, '.', 0x0E);
  EXPECT_EQ(out_.CursorRow, 4);
  EXPECT_EQ(out_.CursorColumn, 5);
  EXPECT_EQ(local_.cursor_row(), 4);
  EXPECT_EQ(local_.cursor_column(), 5);
}

TEST_F(BoxTest, SaveScreenCopiesCharacterAndAttributeOfEveryCell) {
  local_.PutCell(1, 1, Cell{'A', 0x1E});
  local_.PutCell(2, 1, Cell{0xDB, 0xCF});
  local_.PutCell(25, 80, Cell{'z', 0x70});
  ScreenCopy cells{};
  SaveScreen(out_, cells);
  EXPECT_EQ(cells[0], 0x1E41);
  EXPECT_EQ(cells[1], 0x0720);
  EXPECT_EQ(cells[80], 0xCFDB);
  EXPECT_EQ(cells[1999], 0x707A);
}

TEST_F(BoxTest, CallerSeesTheBannerAsTheSysopDoes) {
  ClearScreen(out_, 0);
  DisplayText(out_, " V O R A N T E   D O O R   S O F T W A R E ",
              {.foreground = 15, .background = 1, .row = 1, .centre = true});
  DisplayText(out_, "Presents", {.foreground = 14, .row = 3, .centre = true});
  std::string no_title;
  DrawBox(out_, {5, 26, 9, 52, 0, 4, 1, 1, 4, 176, -1, 0, 0}, no_title);
  DisplayText(out_, "QOR VETTA",
              {.foreground = 15, .background = 4, .row = 7, .centre = true});
  DrawBox(out_, {13, 10, 18, 69, 2, 15, 0, 0, 0, 0, -1, 0, 0}, no_title);
  DisplayText(out_, "Version: ^ 1.0^     Version Date: ^04/15/96^",
              {.foreground = 11, .row = 16, .centre = true, .codes = true});
  std::string title = "Enter your number";
  DrawBox(out_, {19, 20, 22, 80, 3, 14, 4, 7, 1, 177, 0, 15, 2}, title);
  EXPECT_EQ(title, "Enter your number");
  EXPECT_EQ(local_.RowText(7).substr(34, 9), "QOR VETTA");
  ExpectCallerSeesTheLocalScreen();
}

}  // namespace
}  // namespace qorvetta
