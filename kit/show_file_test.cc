/*
 * Checks the bytes ShowFile sends to the caller's line and the state it leaves in the session and
 * in the sysop's screen model. The tests write a file into a temporary directory, queue the
 * caller's keys before the call, run ShowFile to its end, then search or count what was sent. A
 * paged line ends in a zero byte and CR LF, while a file sent whole carries a single zero byte
 * after its last line, so counting zero bytes tells the two routes apart.
 */
#include "kit/show_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/display_text.h"
#include "platform/fault.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

// These two fragments tell the prompts apart: a run of 50 lines counts 2 for this one and 1 for
// kPressEnter.
const std::string kContinueOrExit = "Continue or (";
const std::string kPressEnter = ") to Continue \x1b[0m";
const std::string kClear = "\x1b[2J";

// Numbering from 1 makes the last line's number equal to the count of lines, which the paging test
// relies on when it searches for the last line shown and the one after it.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

class ShowFileTest : public ConnectedSession {
 protected:
  ShowFileTest() : dir(true) {}

  // Answers every prompt that comes with `answer`, one a second.
  void AnswerPrompts(const std::string& first, int count) {
    for (int i = 0; i < count; ++i) {
      // Keys are queued at seconds 1, 2, 3 and so on before ShowFile runs; only the first can
      // differ from Enter.
      TypeAt(1 + i, i == 0 ? first : "\r");
    }
  }

  // The tests hand ShowFile bare names such as PAGED.TXT, so those names must resolve in this
  // directory.
  TempDir dir;
};

TEST_F(ShowFileTest, PagesOf21LinesWithTheContinuePromptBetween) {
  struct Case {
    const char* name;
    int lines;
    std::string first_answer;
    int lines_shown;
    size_t page_prompts;
    size_t clears;  // the first clear, and one after each page continued
  };
  const Case cases[] = {
      {"21 lines", 21, "\r", 21, 1, 2},
      {"50 lines", 50, "\r", 50, 2, 3},
      {"E at the first prompt", 50, "E", 21, 1, 1},
      {"lower-case e", 50, "e", 21, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    dir.Write("PAGED.TXT", NumberedLines(c.lines));
    // Four keys cover the longest case, which needs three: two page prompts and the final pause.
    AnswerPrompts(c.first_answer, 4);
    std::string name = "PAGED.TXT";
    ShowFile(s(), name);
    const std::string sent = line().TakeSent();
    // The explicit length keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty string.
    EXPECT_EQ(Count(sent, std::string("\0\r\n", 3)),
              static_cast<size_t>(c.lines_shown));
    EXPECT_EQ(Count(sent, kContinueOrExit), c.page_prompts);
    EXPECT_EQ(Count(sent, kClear), c.clears);
    // The final press-Enter prompt comes after everything else.
    EXPECT_EQ(Count(sent, kPressEnter), 1u);
    EXPECT_LT(sent.rfind("Line " + std::to_string(c.lines_shown)),
              sent.rfind(kPressEnter));
    // The zero byte ties the match to the end of a paged line, so a longer number starting with
    // the same digits would not count.
    EXPECT_EQ(sent.find("Line " + std::to_string(c.lines_shown + 1) +
                        std::string("\0", 1)),
              std::string::npos);
  }
}

TEST_F(ShowFileTest, ThePagesOf50LinesAre21And21And8) {
  dir.Write("PAGED.TXT", NumberedLines(50));
  AnswerPrompts("\r", 3);
  std::string name = "PAGED.TXT";
  ShowFile(s(), name, {.pause_at_end = false});
  const std::string sent = line().TakeSent();
  size_t from = 0;
  // Cuts the sent bytes at each page prompt and counts the line ends in between. The last page has
  // no prompt after it, so its find gives npos and the piece runs to the end.
  for (int lines_on_page : {21, 21, 8}) {
    size_t to = sent.find(kContinueOrExit, from);
    EXPECT_EQ(
        Count(sent.substr(from, to == std::string::npos ? std::string::npos
                                                        : to - from),
              std::string("\0\r\n", 3)),
        static_cast<size_t>(lines_on_page));
    from = to;
    // One byte past the start of this prompt is enough for the next find to skip it.
    if (to != std::string::npos) from = to + 1;
  }
  EXPECT_EQ(Count(sent, kPressEnter), 0u);  // no pause at the end
}

TEST_F(ShowFileTest, EachPagedLineEndsWithAZeroByteAndCrLf) {
  dir.Write("two.txt", "\x1b[1;31mred\r\n\x1b[2Jplain\r\n");
  std::string name = "two.txt";
  ShowFile(s(), name, {.pause_at_end = false});
  const std::string sent = line().TakeSent();
  // The file's clear homes the caller's cursor on every kind of terminal.
  EXPECT_NE(
      sent.find(std::string("\x1b[1;31mred\0\r\n\x1b[2J\x1b[Hplain\0\r\n", 28)),
      std::string::npos);
  // The row follows the count of lines, 1 + 2, even though the file's own clear moved the text
  // back to the top of the screen.
  EXPECT_EQ(s().out.CursorRow, 3);
  // The local console interprets the file's sequences: 2J cleared it.
  EXPECT_EQ(s().screens.local.RowText(1).substr(0, 5), "plain");
}

// Only the exact sequences without a count switch to sending whole: ESC [ A matches, ESC [ 2 A
// does not. Sent whole, the lines lose their CR LF and run together; paged, there is one zero byte
// for each CR LF in the file, so "one" and "two" with a counted move give 2.
TEST_F(ShowFileTest, CursorMovementSendsTheFileWholeWithOneZeroByte) {
  struct Case {
    const char* name;
    std::string content;
    bool whole;
  };
  const Case cases[] = {
      {"cursor up", "one\r\ntwo\x1b[A\r\nthree\r\n", true},
      {"cursor left", "\x1b[Done\r\ntwo\r\n", true},
      {"lower-case save position", "a\x1b[sb\r\nc\r\n", true},
      {"lower-case cursor right", "a\x1b[cb\r\nc\r\n", true},
      {"a count does not match", "one\r\ntwo\x1b[2A\r\n", false},
      {"restore position does not match", "a\x1b[ub\r\nc\r\n", false},
      {"colours only", "\x1b[1;33mtitle\r\n\x1b[2J\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    dir.Write("ANIM.ANS", c.content);
    std::string name = "ANIM.ANS";
    ShowFile(s(), name, {.clear_first = false, .pause_at_end = false});
    const std::string sent = line().TakeSent();
    std::string joined;
    // Builds the text as it goes out when sent whole, with the line ends dropped.
    for (char ch : c.content) {
      if (ch != '\r' && ch != '\n') joined += ch;
    }
    const bool sent_whole =
        sent.find(joined + std::string("\0", 1)) != std::string::npos;
    EXPECT_EQ(sent_whole, c.whole);
    EXPECT_EQ(Count(sent, std::string("\0", 1)),
              c.whole ? 1u : static_cast<size_t>(Count(c.content, "\r\n")));
  }
}

// Four lines leave row 4 here, where a paged file counts on from row 1 and would reach 5.
TEST_F(ShowFileTest, AnAnimationLeavesTheRowAtItsLineCount) {
  dir.Write("ANIM.ANS", "1\x1b[B\r\n2\r\n3\r\n4\r\n");
  std::string name = "ANIM.ANS";
  ShowFile(s(), name, {.pause_at_end = false});
  EXPECT_EQ(s().out.CursorRow, 4);
}

TEST_F(ShowFileTest, TrimsTheNameInPlaceAndFindsItWithoutRegardToCase) {
  dir.Write("QorOk.Txt", "welcome\r\n");
  std::string name = "  qorok.txt  ";
  ShowFile(s(), name, {.pause_at_end = false});
  // The name loses its blanks but keeps the spelling passed in, not that of the file on disk.
  EXPECT_EQ(name, "qorok.txt");
  EXPECT_NE(line().TakeSent().find(std::string("welcome\0", 8)),
            std::string::npos);
}

// A screen that is missing, or that is no screen (a FIFO, a link another
// user slipped in), is reported as missing; nothing behind it is sent.
TEST_F(ShowFileTest, MissingFileIsReportedWithABellAndNoPause) {
  dir.Write("secret", "SECRET\r\n");
  ASSERT_EQ(symlink("secret", (dir / "LINKED.TXT").c_str()), 0);
  const bool root = geteuid() == 0;
  // Giving the link itself to another user takes root. Without root the link belongs to the
  // screen's owner and would be followed, so LINKED.TXT joins the list only in a root run.
  if (root) {
    ASSERT_EQ(lchown((dir / "LINKED.TXT").c_str(), 65534, 65534), 0);
  }
  // Opening a FIFO for reading normally waits for a writer, so treating it as a screen could hang
  // the test.
  mkfifo((dir / "FIFO.TXT").c_str(), 0644);
  std::vector<std::string> names = {"NOSUCH.TXT", "FIFO.TXT"};
  if (root) names.push_back("LINKED.TXT");
  // A copy for each pass, because ShowFile takes the name by non-const reference and trims it.
  for (std::string name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ScreenExists(name, s().env()));
    const auto start = clock().Monotonic();
    ShowFile(s(), name);
    const std::string sent = line().TakeSent();
    EXPECT_NE(sent.find("File not found!\x1b[0m\a"), std::string::npos);
    EXPECT_EQ(sent.find(kPressEnter), std::string::npos);
    EXPECT_EQ(sent.find(kClear), std::string::npos);
    EXPECT_EQ(sent.find("SECRET"), std::string::npos);
    // The message holds the door for at least this long on the test clock, in place of the pause
    // prompt.
    EXPECT_GE(clock().Monotonic() - start, std::chrono::milliseconds(1978));
  }
}

// A link that root or the screen's owner made is followed.
TEST_F(ShowFileTest, ShowsAScreenThroughItsOwnersLink) {
  dir.Write("screens/ok.txt", "welcome\r\n");
  // The target is relative to the link's directory. The test process creates both the link and the
  // file, so they share an owner.
  ASSERT_EQ(symlink("screens/ok.txt", (dir / "QOROK.TXT").c_str()), 0);
  std::string name = "QOROK.TXT";
  EXPECT_TRUE(ScreenExists(name, s().env()));
  ShowFile(s(), name, {.pause_at_end = false});
  EXPECT_NE(line().TakeSent().find("welcome"), std::string::npos);
}

TEST_F(ShowFileTest, EmptyFileStillPausesAtTheEnd) {
  dir.Write("EMPTY.TXT", "");
  TypeAt(1, "\r");
  std::string name = "EMPTY.TXT";
  ShowFile(s(), name);
  const std::string sent = line().TakeSent();
  // No lines means no zero byte at all, not one for an empty line; the single queued Enter answers
  // the final pause.
  EXPECT_EQ(Count(sent, std::string("\0", 1)), 0u);
  EXPECT_NE(sent.find(kPressEnter), std::string::npos);
}

TEST_F(ShowFileTest, LocalDisplayOffLeavesTheSysopsScreenAlone) {
  // One content takes the paged route and the other the whole-file route, as both must respect the
  // switch.
  for (const char* content : {"plain\r\n", "anim\x1b[A\r\n"}) {
    SCOPED_TRACE(content);
    Restart({2026, 12, 22, 10, 0, 0});
    dir.Write("F.TXT", content);
    s().caller.LocalDisplayOn = false;
    const LocalScreen before = s().screens.local;
    std::string name = "F.TXT";
    ShowFile(s(), name, {.pause_at_end = false});
    EXPECT_TRUE(s().screens.local == before);
    EXPECT_NE(line().TakeSent().find(content[0] == 'p' ? "plain" : "anim"),
              std::string::npos);
  }
}

TEST_F(ShowFileTest, ALargeAnimationGoesOutWholeWithOneZeroByte) {
  std::string content;
  std::string joined;
  // Each row adds 80 bytes to `joined`, so the loop stops after 26215 rows, just past 2 MiB. The
  // expected text is the opening position and colour, the rows without CR LF, and one zero byte.
  while (joined.size() < 2 * 1024 * 1024) {
    const std::string row = "\x1b[1;3" + std::to_string(joined.size() % 8) +
                            "m" + std::string(70, '\xdb') + "\x1b[A";
    content += row + "\r\n";
    joined += row;
  }
  dir.Write("BIG.ANS", content);
  s().caller.LocalDisplayOn = false;  // the caller's side only
  std::string name = "BIG.ANS";
  ShowFile(s(), name, {.clear_first = false, .pause_at_end = false});
  EXPECT_EQ(line().TakeSent(),
            "\x1b[1;1f\x1b[1;37;40m\x1b[0m" + joined + std::string("\0", 1));
}

// Sent as read, a piece at a time: the caller's first bytes go before the
// sysop's screen model has taken any of the file, and a clear split between
// two lines (and so, somewhere, between two pieces) still gets its home.
TEST_F(ShowFileTest, ALargeAnimationGoesOutAsItIsReadAndTheModelFollows) {
  std::string content;
  std::string joined;
  for (int i = 0; joined.size() < 200 * 1024; ++i) {
    // A row ends with ESC [ and the next begins with 2J, so a clear exists only once the CR LF
    // between them is dropped. The first row's 2J stays plain text and the last row's ESC [ stays
    // unfinished.
    const std::string row = "2J\x1b[1;3" + std::to_string(i % 8) + "m" +
                            std::string(60, static_cast<char>('a' + i % 26)) +
                            "\x1b[A\x1b[";
    content += row + "\r\n";
    joined += row;
  }
  dir.Write("BIG.ANS", content);
  int sends = 0;
  LocalScreen before_file;
  bool model_waited = false;
  // The first send is the opening home, so the model is copied then; at the second, the first
  // piece of the file, it must still be equal to that copy.
  line().on_send = [&] {
    if (++sends == 1) before_file = s().screens.local;  // the home sent
    if (sends == 2) model_waited = s().screens.local == before_file;
  };
  std::string name = "BIG.ANS";
  ShowFile(s(), name, {.clear_first = false, .pause_at_end = false});
  EXPECT_TRUE(model_waited);
  std::string homed;
  // Copies `joined` with a home added after each clear. Rows are 74 bytes long, so the first clear
  // starts at offset 72: bytes 0 to 75 are copied, the home follows, and the search resumes at 76.
  for (size_t from = 0;;) {
    const size_t at = joined.find(kClear, from);
    homed += joined.substr(from, at == std::string::npos ? at : at + 4 - from);
    if (at == std::string::npos) break;
    homed += "\x1b[H";
    from = at + 4;
  }
  EXPECT_EQ(line().TakeSent(),
            "\x1b[1;1f\x1b[1;37;40m\x1b[0m" + homed + std::string("\0", 1));
  // The model as if it had taken the whole text at once.
  const LocalScreen shown = s().screens.local;
  Restart({2026, 12, 22, 10, 0, 0});
  // Repeats ShowFile's opening position and colour on a new session, then writes the file in one
  // go without the added homes. The closing CR LF goes to the model alone; the caller gets only
  // the zero byte.
  DisplayText(s().out, "", {.foreground = 15, .row = 1, .column = 1});
  s().screens.local.Write(joined);
  s().screens.local.Write("\r\n");
  EXPECT_TRUE(s().screens.local == shown);
}

}  // namespace
}  // namespace qorvetta
