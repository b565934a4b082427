// What the caller sees: the real door's output rendered by a terminal
// emulator on an 80 × 24 screen, on an xterm-class terminal (UTF-8, a clear
// does not home the cursor) and on an ANSI-BBS one (CP437, a clear homes it).
// Both must show every screen of the door at the same rows, columns and
// colours, with the same glyphs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/caller_terminal.h"
#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"

namespace qorvetta {
namespace {

using namespace std::chrono_literals;

// A piece of a row: text from a column, in PC colours (-1: not checked).
struct Piece {
  // Counted from 1: ExpectScreen writes the first glyph to cells[column - 1]. The text has to end
  // by column 80, the last of the 80 cells.
  int column;
  std::string text;
  // Left at -1 in a piece that only places text, so that pieces laid over it can check the colours
  // part by part.
  int foreground = -1;
  int background = -1;
};
// A whole screen: the runs of each row; rows not named are blank.
using Screen = std::map<int, std::vector<Piece>>;

// The UTF-8 characters of `text`, one string each.
std::vector<std::string> Glyphs(const std::string& text) {
  std::vector<std::string> glyphs;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: "░" is e2 96 91, and 0xE2 lies between 0xE0 and 0xF0, so
    // three bytes are taken. The text has to be valid UTF-8, as a stray continuation byte would
    // count as the lead of a pair.
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    glyphs.push_back(text.substr(i, n));
    i += n;
  }
  return glyphs;
}

// Takes a string because the box glyphs are several bytes long in UTF-8, which std::string(count,
// char) cannot repeat. A count of zero gives an empty string; NumberPrompt would need that for ten
// digits.
std::string Repeat(const std::string& glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// The column where DisplayText centres a text of `length` characters.
int Centred(size_t length) {
  // An odd remainder rounds down: 35 characters leave 45 and start at column 22, 28 leave 52 and
  // start at 26. From 79 characters on, the text starts at column 1. The length is in bytes, so it
  // fits ASCII texts only.
  const int d = 80 - static_cast<int>(length);
  return d >= 2 ? d / 2 : 1;
}

struct Profile {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores, or GoogleTest rejects the suite.
  const char* name;
  TerminalKind kind;
  const char* charset;  // LINTEL_CHARSET for the door
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the bytes of the struct.
void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

// Start() pairs a new door with a new terminal. The door's bytes reach the terminal only through
// Render(), so a test has to wait with WaitRow(), WaitBytes() or Settle(), each of which renders,
// before it compares a screen.
class CallerScreenTest
    : public OnStandardNode<::testing::TestWithParam<Profile>> {
 protected:
  void Start(TerminalKind kind, const std::string& charset,
             bool answers_queries = true) {
    terminal_ = std::make_unique<CallerTerminal>(kind, answers_queries);
    DoorProcess::Options o = Options();
    if (!charset.empty()) o.env["LINTEL_CHARSET"] = charset;
    door_ = std::make_unique<DoorProcess>(o);
    // A test may call Start() more than once. An offset kept from the former door could lie past
    // the end of the new output, where substr() throws.
    fed_ = 0;
  }
  void Start() { Start(GetParam().kind, GetParam().charset); }

  // Renders what the door has sent since the last call and sends back the
  // terminal's answers.
  void Render() {
    const std::string& out = door_->line_output();
    // The terminal keeps its screen between calls, so only the bytes from fed_ on go in; feeding
    // the whole output again would replay every screen.
    const std::string answers = terminal_->Feed(out.substr(fed_));
    fed_ = out.size();
    if (!answers.empty()) door_->Type(answers);
  }

  // Waits until `row` shows `text`.
  bool WaitRow(int row, const std::string& text,
               std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      Render();
      if (terminal_->Row(row).find(text) != std::string::npos) return true;
      // Checked after the row, so text that the last read brought in still counts, and text
      // already on the screen is found even with no time left.
      if (std::chrono::steady_clock::now() >= end) return false;
      door_->ReadFor(10ms);
    }
  }

  // Waits for the bytes `text` and renders up to there.
  void WaitBytes(const std::string& text) {
    door_->Mark();
    // A failed ASSERT leaves only this helper: the test itself goes on with its next line, with
    // nothing rendered.
    ASSERT_TRUE(door_->WaitFor(text)) << door_->line_output();
    Render();
  }

  // Lets the door go on sending for a while, then renders.
  void Settle(std::chrono::milliseconds time = 1500ms) {
    // Runs for the full time even when nothing arrives, as its use is to show that a screen does
    // not change.
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) door_->ReadFor(10ms);
    Render();
  }

  void ExpectScreen(const Screen& want, const std::string& what) {
    SCOPED_TRACE(what);
    // Goes over every row, named or not, so text left behind by an earlier screen is found too.
    for (int row = 1; row <= CallerTerminal::kRows; ++row) {
      std::vector<std::string> cells(80, " ");
      const auto it = want.find(row);
      if (it != want.end()) {
        // Later pieces overwrite earlier ones. The banner uses this at row 23: the whole prompt
        // first, then "Press (" and "ENTER" again with their colours.
        for (const Piece& piece : it->second) {
          int column = piece.column;
          for (const std::string& g : Glyphs(piece.text))
            cells[column++ - 1] = g;
        }
      }
      std::string text;
      for (const std::string& c : cells) text += c;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      // Trailing blanks are cut from the expected text, so a piece of spaces at the end of a row
      // shows up only through its background colour below.
      EXPECT_EQ(terminal_->Row(row), text) << "row " << row;
      if (it == want.end()) continue;
      // Colours are checked for each piece, even where a later one covers it. Overlapping pieces
      // must therefore agree on a colour or leave it at -1.
      for (const Piece& piece : it->second) {
        int column = piece.column;
        for (const std::string& g : Glyphs(piece.text)) {
          // A space shows no foreground, so its colour is not compared; its background is.
          if (piece.foreground >= 0 && g != " ") {
            EXPECT_EQ(terminal_->Foreground(row, column), piece.foreground)
                << "row " << row << " column " << column;
          }
          if (piece.background >= 0) {
            EXPECT_EQ(terminal_->Background(row, column), piece.background)
                << "row " << row << " column " << column;
          }
          ++column;
        }
      }
    }
  }

  static Screen Banner() {
    const std::string version =
        "Version:  " QORVETTA_VERSION "     Version Date: 04/15/96";
    const std::string title = " V O R A N T E   D O O R   S O F T W A R E ";
    // The box spans columns 26 to 52: one edge cell, 25 of fill, one edge cell. Row 7 splits the
    // 25 into 8 of fill, the 9 characters of the name and 8 of fill.
    const std::string fill = Repeat("░", 25);
    const std::string blank_edge(27, ' ');
    Screen s = {
        {1, {{Centred(title.size()), title, 15, 1}}},
        {3, {{36, "Presents", 14, 0}}},
        {5, {{26, blank_edge, -1, 1}}},
        {6, {{26, " ", -1, 1}, {27, fill, 1, 4}, {52, " ", -1, 1}}},
        {7,
         {{26, " ", -1, 1},
          {27, Repeat("░", 8), 1, 4},
          {35, "QOR VETTA", 15, 4},
          {44, Repeat("░", 8), 1, 4},
          {52, " ", -1, 1}}},
        {8, {{26, " ", -1, 1}, {27, fill, 1, 4}, {52, " ", -1, 1}}},
        {9, {{26, blank_edge, -1, 1}}},
        {13, {{10, "╔" + Repeat("═", 58) + "╗", 15, 0}}},
        {16,
         {{10, "║", 15, 0},
          {Centred(version.size()), version},
          {Centred(version.size()), version.substr(0, 8), 11, 0},
          {Centred(version.size()) + 10, QORVETTA_VERSION, 12, 0},
          {69, "║", 15, 0}}},
        {18, {{10, "╚" + Repeat("═", 58) + "╝", 15, 0}}},
        {23, {PressEnterPiece(), {27, "Press (", 12, 0}, {34, "ENTER", 15, 0}}},
    };
    for (int row : {14, 15, 17}) s[row] = {{10, "║", 15, 0}, {69, "║", 15, 0}};
    return s;
  }

  // These columns are what Centred() gives: 25 characters start at 27, and the 40 of the longer
  // prompt below start at 20.
  static Piece PressEnterPiece() { return {27, "Press (ENTER) to Continue"}; }
  static Piece PressEnterOrExitPiece() {
    return {20, "Press (ENTER) to Continue or (E) to Exit"};
  }

  static Screen NumberPrompt(const std::string& typed) {
    const std::string edge(51, ' ');
    // In row 10 the digits start at column 30 and the squares end at 39. With none or one typed,
    // nine squares start at 31; with nine typed, one is left at 39. The size is cast to int before
    // 1 is taken off, as an unsigned 0 would wrap round.
    Screen s = {
        {5, {{10, edge, -1, 1}}},
        {7,
         {{10, " ", -1, 1},
          {12, " Enter Your Telephone Number (NUMERIC   ONLY!) ", 15, 4},
          {60, " ", -1, 1}}},
        {10,
         {{10, " ", -1, 1},
          {30, typed, 14, 0},
          {31 + std::max(0, static_cast<int>(typed.size()) - 1),
           Repeat("■", 9 - std::max(0, static_cast<int>(typed.size()) - 1)), 11,
           0},
          {60, " ", -1, 1}}},
        {12, {{10, edge, -1, 1}}},
    };
    for (int row : {6, 8, 9, 11}) {
      s[row] = {{10, " ", -1, 1}, {60, " ", -1, 1}};
    }
    return s;
  }

  static Screen Goodbye() {
    const std::string thanks = "Thank you for using QORVETTA";
    const std::string reloads = "Please wait while Test BBS reloads.";
    // Each line is centred as a whole and then cut into pieces by colour, so the offsets 20, 18
    // and 26 are the lengths of the text before each piece.
    const int t = Centred(thanks.size());
    const int r = Centred(reloads.size());
    return {
        {2, {{t, "Thank you for using ", 14, 0}, {t + 20, "QORVETTA", 12, 0}}},
        {4,
         {{r, "Please wait while ", 11, 0},
          {r + 18, "Test BBS", 13, 0},
          {r + 26, " reloads.", 11, 0}}}};
  }

  void Continue() { door_->Type("\r"); }

  std::unique_ptr<DoorProcess> door_;
  std::unique_ptr<CallerTerminal> terminal_;
  // How many bytes of the present door's line_output() the terminal has been fed.
  size_t fed_ = 0;
};

const Profile kProfiles[] = {
    {"Xterm", TerminalKind::kXterm, "UTF-8"},
    {"AnsiBbs", TerminalKind::kAnsiBbs, "CP437"},
};

TEST_P(CallerScreenTest, AVerifiedCallerSeesEveryScreenInPlace) {
  // The file holds CP437 bytes, while the expected rows below are the same glyphs in UTF-8 for
  // both terminals.
  node_.WriteLines("QORVETTA.TXT",
                   {"\xc9\xcd\xcd\xbb The Example BBS",
                    "\x1b[1;33mType your number\x1b[0m", "\xb0\xb1\xb2\xdb"});
  Start();
  ASSERT_TRUE(WaitRow(23, "to Continue")) << door_->line_output();
  ExpectScreen(Banner(), "banner");
  EXPECT_TRUE(terminal_->Blinks(23, 34));  // ENTER

  Continue();
  // Row 1 has to come first: row 23 still shows the banner's "to Continue", which the next wait
  // would accept at once.
  ASSERT_TRUE(WaitRow(1, "The Example BBS"));
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  ExpectScreen({{1, {{1, "╔══╗ The Example BBS"}}},
                {2, {{1, "Type your number", 14}}},
                {3, {{1, "░▒▓█"}}},
                {23, {PressEnterPiece()}}},
               "short introduction");

  Continue();
  WaitBytes(kFieldReady);
  ExpectScreen(NumberPrompt(""), "number prompt");
  // The cursor stands where the first digit will go, one column left of the first square.
  EXPECT_EQ(terminal_->cursor_row(), 10);
  EXPECT_EQ(terminal_->cursor_column(), 30);

  // Stops at nine because the tenth digit submits the number without an Enter, and the field could
  // no longer be compared.
  door_->Type("555123456");
  ASSERT_TRUE(WaitRow(10, "555123456"));
  ExpectScreen(NumberPrompt("555123456"), "field with nine digits");
  door_->Type("7");
  ASSERT_TRUE(WaitRow(1, "You are verified!"));
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  ExpectScreen({{1, {{1, "You are verified!", 10}}}, {23, {PressEnterPiece()}}},
               "success screen");

  Continue();
  ASSERT_TRUE(WaitRow(4, "reloads."));
  EXPECT_EQ(door_->WaitExit(), 0);
  // Takes in whatever the door sent between row 4 and its exit, so the comparison covers its final
  // screen.
  Render();
  ExpectScreen(Goodbye(), "goodbye");
}

TEST_P(CallerScreenTest, APagedIntroductionAndTheFailureScreenStayInPlace) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i) {
    lines.push_back("Line " + std::string(i < 10 ? "0" : "") +
                    std::to_string(i));
  }
  node_.WriteLines("QORVETTA.TXT", lines);
  Start();
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  Continue();
  const auto page = [&](int first, int count, const Piece& prompt) {
    Screen s;
    for (int i = 0; i < count; ++i) s[i + 1] = {{1, lines[first - 1 + i]}};
    s[23] = {prompt};
    return s;
  };
  ASSERT_TRUE(WaitRow(23, "to Exit"));
  ExpectScreen(page(1, 21, PressEnterOrExitPiece()), "page 1");
  Continue();
  ASSERT_TRUE(WaitRow(1, "Line 22"));
  ASSERT_TRUE(WaitRow(23, "to Exit"));
  ExpectScreen(page(22, 21, PressEnterOrExitPiece()), "page 2");
  Continue();
  ASSERT_TRUE(WaitRow(1, "Line 43"));
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  // 50 lines make pages of 21, 21 and 8. Only the last one ends in the prompt without (E).
  ExpectScreen(page(43, 8, PressEnterPiece()), "last page");

  Continue();
  WaitBytes(kFieldReady);
  door_->Type("5550001111");  // not the number the caller-ID log holds
  ASSERT_TRUE(WaitRow(1, "Verification failed."));
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  ExpectScreen(
      {{1, {{1, "Verification failed.", 12}}}, {23, {PressEnterPiece()}}},
      "failure screen");
  Continue();
  ASSERT_TRUE(WaitRow(4, "reloads."));
  EXPECT_EQ(door_->WaitExit(), 0);
}

// The caller's own keys at the number field, typed as a terminal sends them.
TEST_P(CallerScreenTest, EditingAndSpecialKeysAtTheField) {
  struct Case {
    const char* name;
    std::string nine;  // gives the first nine digits
    std::string last;  // the tenth, and what follows it at once
  };
  // The DEL string is split in two because a hex escape takes in every hex digit after it, so
  // "\x7f123456" would be one character. In the third case the digits inside the key sequences,
  // such as 15 and 1;5, must not reach the field: what counts is 555, 1, 23, 4, 56.
  const Case cases[] = {
      {"DEL erases",
       "5559\x7f"
       "123456",
       "7"},
      {"Backspace erases", "5559\b123456", "7"},
      {"arrows and function keys are no text",
       "555\x1b[A\x1b[D1\x1bOP23\x1b[15~4\x1b[1;5C56", "7"},
      {"ten digits then Enter: the result stays", "555123456", "7\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases verify 5551234567 on one node, and a verified number is kept in this register. On
    // the first pass there may be no such file, which remove() does not treat as an error.
    std::filesystem::remove(node_.dir / "QORUSED.DAT");  // a new number
    Start();
    ASSERT_TRUE(WaitRow(23, "to Continue"));
    Continue();
    ASSERT_TRUE(WaitRow(1, "Phone verification"));
    ASSERT_TRUE(WaitRow(23, "to Continue"));
    Continue();
    WaitBytes(kFieldReady);
    door_->Type(c.nine);
    ASSERT_TRUE(WaitRow(10, "555123456")) << terminal_->Row(10);
    ExpectScreen(NumberPrompt("555123456"), "field");
    // Sent in one piece, so in the last case the Enter is on its way before the success screen can
    // have been seen.
    door_->Type(c.last);
    ASSERT_TRUE(WaitRow(1, "You are verified!"));
    ASSERT_TRUE(WaitRow(23, "to Continue"));
    // An Enter typed with the tenth digit has not answered the prompt.
    if (c.last.size() > 1) Settle();
    // Had that Enter been taken as an answer, the goodbye would have replaced both rows by now.
    EXPECT_EQ(terminal_->Row(1), "You are verified!");
    EXPECT_EQ(terminal_->Row(23),
              std::string(26, ' ') + PressEnterPiece().text);
    Continue();
    ASSERT_TRUE(WaitRow(4, "reloads."));
    EXPECT_EQ(door_->WaitExit(), 0);
  }
}

TEST_P(CallerScreenTest, AFastTripleEnterAtTheBannerStopsAtTheIntroduction) {
  Start();
  ASSERT_TRUE(WaitRow(23, "to Continue"));
  // Three Enters typed before the introduction reached the caller: the
  // first answers the banner, the other two nothing the caller had seen.
  door_->Type("\r\r\r");
  ASSERT_TRUE(WaitRow(1, "Phone verification"));
  Settle();
  // If a spare Enter had been accepted, the number prompt would be up, and its row 1 is blank.
  EXPECT_EQ(terminal_->Row(1), "Phone verification");
  EXPECT_EQ(terminal_->Row(23), std::string(26, ' ') + PressEnterPiece().text);
  Continue();
  WaitBytes(kFieldReady);
  // Also shows that no spare Enter was kept for the field, where an empty entry leads to the
  // goodbye.
  ExpectScreen(NumberPrompt(""), "the number is still asked");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CallerScreenTest,
                         ::testing::ValuesIn(kProfiles),
                         [](const auto& p) { return p.param.name; });

// AUTO asks the terminal and shows the banner's fill on every kind.
TEST(CallerCharsetTest, AutoPicksTheCharsetTheTerminalAnswersWith) {
  struct Case {
    const char* name;
    TerminalKind kind;
    bool answers;
    bool utf8;  // what the door picks
  };
  const Case cases[] = {
      {"a UTF-8 terminal", TerminalKind::kXterm, true, true},
      {"an ANSI-BBS terminal", TerminalKind::kAnsiBbs, true, false},
      {"a terminal that does not answer", TerminalKind::kAnsiBbs, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFixture node;
    node.WriteStandardNode();
    CallerTerminal terminal(c.kind, c.answers);
    DoorProcess::Options o = OptionsFor(node);
    o.env["LINTEL_CHARSET"] = "AUTO";
    DoorProcess door(o);
    // The ANSI request for the cursor position; the door sends it before the banner when the
    // charset is AUTO.
    ASSERT_TRUE(door.WaitFor("\x1b[6n"));
    door.Type(terminal.Feed(door.line_output()));
    // The terminal has had everything up to the request, so the next Feed() starts from here.
    size_t fed = door.line_output().size();
    ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
    terminal.Feed(door.line_output().substr(fed));
    // Columns 27 and 51 are the first and last cells of the 25-wide fill.
    EXPECT_EQ(terminal.Glyph(6, 27), "░") << terminal.Row(6);
    EXPECT_EQ(terminal.Glyph(6, 51), "░") << terminal.Row(6);
    const std::string& sent = door.line_output();
    // The same glyph in its two encodings, e2 96 91 and b0: one must be there and the other
    // absent. A banner character whose UTF-8 form contains b0 would break the second check.
    EXPECT_EQ(sent.find("\xe2\x96\x91") != std::string::npos, c.utf8);
    EXPECT_EQ(sent.find("\xb0") != std::string::npos, !c.utf8);
    // The probe's character was erased before the banner.
    EXPECT_NE(sent.find("\r\x1b[K"), std::string::npos);
    // The door still waits at the banner; the hang-up lets it end before this case's node is
    // destroyed.
    door.HangUp();
    door.WaitExit();
  }
}

TEST(CallerCharsetTest, Cp437SendsTheSameBytesAsWithNoSetting) {
  // Index 0 is the run with no setting, index 1 the one with CP437.
  std::string banner[2];
  for (int i = 0; i < 2; ++i) {
    NodeFixture node;
    node.WriteStandardNode();
    DoorProcess::Options o = OptionsFor(node);
    if (i == 1) o.env["LINTEL_CHARSET"] = "CP437";
    DoorProcess door(o);
    ASSERT_TRUE(door.WaitFor("to Continue"));
    // Up to the prompt: how much of the rest has been read varies.
    const std::string& out = door.line_output();
    banner[i] = out.substr(0, out.find("to Continue"));
    door.HangUp();
    door.WaitExit();
  }
  EXPECT_EQ(banner[0], banner[1]);
  // Equality alone would also hold for two banners that were wrong in the same way, so the fill is
  // looked for as 25 single bytes in a row.
  EXPECT_NE(banner[0].find(std::string(25, '\xb0')), std::string::npos);
  EXPECT_EQ(banner[0].find("\xe2\x96"), std::string::npos);  // no UTF-8
}

}  // namespace
}  // namespace qorvetta
