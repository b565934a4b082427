/*
 * Runs the chat and the shell from inside a blocking InputLine or PressEnter, as they happen in
 * use. A test first schedules the sysop's keys and the caller's typing by time, then makes that
 * call, which returns once the scheduled input has ended the interrupted field or prompt. What
 * must hold midway is checked in callbacks, the rest afterwards on the session and the bytes sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/chat_and_shell.h"
#include "kit/prompts.h"
#include "output/display_text.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

class ChatTest : public ConnectedSession {
 protected:
  // A ten-digit field that waits as long as it takes.
  static InputArguments Field() {
    InputArguments args = NumberField();
    args.TimeLimitSeconds = 0;
    return args;
  }
};

TEST_F(ChatTest, ChatMinutesAreGivenBackAcrossMidnightToo) {
  struct Case {
    const char* name;
    LocalTime start;
    int length_seconds;
    int minutes_back;
  };
  // Clock minutes are counted, not elapsed time: 10:00 to 10:01 gives 1 though the chat took about
  // 20 seconds. Across midnight, minute 1438 to minute 3 gives 1440 - 1438 + 3 = 5.
  const Case cases[] = {
      {"10:00:50 to 10:01:10", {2026, 12, 22, 10, 0, 50}, 20, 1},
      {"23:58 to 00:03", {2026, 12, 22, 23, 58, 0}, 300, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.start);
    PressAt(0.5, keys::kF10);
    TypeAt(c.length_seconds / 2, "hello\r");  // the caller chats
    PressAt(c.length_seconds, keys::kEsc);
    TypeAt(c.length_seconds + 1, "\r");  // the chat's press-Enter
    TypeAt(c.length_seconds + 2, "\r");  // the interrupted field
    InputLine(s(), Field());
    EXPECT_EQ(s().caller.SysopTimeAdjust, -c.minutes_back);
    EXPECT_EQ(s().caller.SysopTimeAdjust, -c.minutes_back);
    EXPECT_FALSE(s().input.ChatActive);
    const std::string sent = line().TakeSent();
    EXPECT_NE(sent.find("Sysop CHAT active at " + ClockHhMm(c.start)),
              std::string::npos);
    EXPECT_NE(sent.find("Sysop CHAT ended at "), std::string::npos);
  }
}

TEST_F(ChatTest, RepaintAfterChatRestoresRowsOneTo23AndTheCursor) {
  Output& out = s().out;
  DisplayText(out, " Title in white on blue ",
              {.foreground = 15, .background = 1, .row = 1, .centre = true});
  DisplayText(out, "blinking",
              {.foreground = 12, .blink = true, .row = 5, .column = 3});
  DisplayText(out, " then brown", {.foreground = 6});
  DisplayText(out, std::string(80, '\xb0'),
              {.foreground = 4, .background = 2, .row = 10, .column = 1});
  DisplayText(out, "bottom row", {.foreground = 11, .row = 23, .column = 5});
  // Columns 15 to 80 (15 + 66 - 1) complete the bottom row. RepaintScreen writes no line break
  // after row 23, where one could scroll the rows above away.
  DisplayText(out, std::string(66, '='),
              {.foreground = 13, .row = 23, .column = 15});
  // Leaves the output position in mid-screen. The repaint ends on row 23, so Restore has to bring
  // the position back here itself.
  DisplayText(out, "Number: ", {.foreground = 14, .row = 12, .column = 20});
  const LocalScreen before = s().screens.local;
  const int row = out.CursorRow, column = out.CursorColumn;
  PressAt(1, keys::kF10);
  TypeAt(2, "some chat\r");
  PressAt(3, keys::kEsc);
  TypeAt(4, "\r");
  // Looks after the Enter at 4 has led to the repaint and before the Enter at 6 ends the field and
  // may move the cursor.
  At(5, [&] {
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        SCOPED_TRACE(testing::Message() << r << "," << c);
        EXPECT_EQ(s().screens.local.GetCell(r, c), before.GetCell(r, c));
      }
    }
    EXPECT_EQ(out.CursorRow, row);
    EXPECT_EQ(out.CursorColumn, column);
    EXPECT_EQ(s().screens.local.cursor_row(), row);
    EXPECT_EQ(s().screens.local.cursor_column(), column);
  });
  TypeAt(6, "\r");
  InputLine(s(), Field());
  // The caller's screen got the same runs in their colours.
  const std::string sent = line().TakeSent();
  // The last clear is the repaint's. Searching from it keeps the first drawing of the same text
  // from satisfying the checks.
  const size_t repaint = sent.rfind("\x1b[2J");
  EXPECT_NE(sent.find("\x1b[1;37;44m Title in white on blue ", repaint),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;31;42m" + std::string(80, '\xb0'), repaint),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;36;40mbottom row", repaint), std::string::npos);
}

TEST_F(ChatTest, OnlyTheSysopsEscEndsTheChat) {
  PressAt(1, keys::kF10);
  TypeAt(2, "\x1b");       // the caller's Esc is not a sysop key
  TypeAt(3, "h");          // still chatting: echoed in light green
  PressAt(4, keys::kF10);  // no chat inside the chat
  // The caller's "h" is still an unfinished line. SysopChat loops until InputResult is exactly
  // Esc, so this key must take the place of the typed text.
  PressAt(5, keys::kEsc);
  TypeAt(6, "\r");
  TypeAt(7, "\r");
  InputLine(s(), Field());
  const std::string sent = line().TakeSent();
  const size_t echo = sent.find("\x1b[1;32;40mh");
  ASSERT_NE(echo, std::string::npos);
  EXPECT_LT(echo, sent.find("Sysop CHAT ended"));
  EXPECT_EQ(Count(sent, "Sysop CHAT active"), 1u);
}

TEST_F(ChatTest, InterruptedFieldContinuesWithWhatWasTyped) {
  TypeAt(1, "123");
  PressAt(2, keys::kF10);
  PressAt(3, keys::kEsc);
  TypeAt(4, "\r");
  // The chat reads its lines into the same InputResult, so Restore must give "123" back. These
  // seven digits then make ten, and the field ends without Enter.
  TypeAt(5, "4567890");
  InputLine(s(), NumberField());
  EXPECT_EQ(s().input.InputResult, "1234567890");
}

TEST_F(ChatTest, ChatTurnsTheLocalDisplayOnForItsLengthOnly) {
  s().caller.LocalDisplayOn = false;
  At(2, [this] {
    EXPECT_TRUE(s().caller.LocalDisplayOn);
    EXPECT_EQ(s().screens.local.RowText(1).substr(0, 21),
              "Sysop CHAT active at ");
  });
  PressAt(1, keys::kF10);
  PressAt(3, keys::kEsc);
  TypeAt(4, "\r");
  TypeAt(5, "\r");
  InputLine(s(), Field());
  EXPECT_FALSE(s().caller.LocalDisplayOn);
}

TEST_F(ChatTest, ChatWithTheDisplayOffRepaintsTheCallersScreen) {
  PressAt(0.5, keys::kF9);  // the sysop's display off
  At(1, [this] {
    // Written once F9 has taken effect, so the text is in the hidden copy only. SysopChat must
    // show that copy before it saves the screen, or the repaint would lack this text.
    DisplayText(s().out, "the caller's text", {.row = 7, .column = 3});
    console().Press(keys::kF10);
  });
  PressAt(2, keys::kEsc);
  TypeAt(3, "\r");  // the chat's press-Enter: the repaint
  TypeAt(4, "\r");
  InputLine(s(), Field());
  const std::string sent = line().TakeSent();
  const size_t repaint = sent.rfind("\x1b[2J");
  ASSERT_NE(repaint, std::string::npos);
  EXPECT_NE(sent.find("the caller's text", repaint), std::string::npos);
  EXPECT_FALSE(s().caller.LocalDisplayOn);
}

TEST_F(ChatTest, ShellRunsOnTheConsoleTerminalAndResetsInactivity) {
  struct Case {
    const char* name;
    int terminal_fd;
    int shells;
  };
  const Case cases[] = {{"with a terminal", 7, 1},
                        {"headless: no shell, the door goes on", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    console().terminal_fd = c.terminal_fd;
    int shell_fd = -2;
    h->runner.on_shell = [&] {
      EXPECT_EQ(console().suspends, 1);
      EXPECT_EQ(console().resumes, 0);
      EXPECT_EQ(s().screens.local.RowText(1), std::string(80, ' '));
      // SysopShell takes the moment of its return as the last activity; otherwise these 400
      // seconds would count as the caller's silence at the next CheckTime.
      clock().AdvanceSeconds(400);  // longer than the inactivity limit
      shell_fd = c.terminal_fd;
      // What the caller typed meanwhile was typed ahead of "I'm back" and
      // is discarded; these answer it and go on.
      At(1, [this] { line().Type("\r"); });
      At(2, [this] { line().Type("34567890"); });
    };
    TypeAt(1, "12");
    PressAt(2, keys::kF5);
    // This line and the next serve the headless case, where the clock does not jump. With a shell
    // they fall due during its 400 seconds, and the callback's own pair answers instead.
    At(3, [this] { line().Type("\r"); });  // answers "I'm back"
    At(4, [this] { line().Type("34567890"); });
    InputLine(s(), Field());
    EXPECT_EQ(s().input.InputResult, "1234567890");
    EXPECT_EQ(h->runner.shells, c.shells);
    // ConsoleSuspension resumes the console even when Suspend gave no terminal, so the headless
    // case counts one too.
    EXPECT_EQ(console().resumes, 1);
    EXPECT_EQ(shell_fd, c.shells == 1 ? 7 : -2);
    const std::string sent = line().TakeSent();
    EXPECT_NE(sent.find("Sysop has exited to DOS ..."), std::string::npos);
    EXPECT_NE(sent.find("I'm back. Thanks for waiting!"), std::string::npos);
  }
}

// The caller's 80 x 25 ANSI screen, from everything the door has sent.
LocalScreen CallerScreen(const std::string& sent) {
  // Replaying the bytes shows what is left on the caller's screen: text since overwritten or
  // scrolled away is gone, though a search of the raw bytes would still find it.
  LocalScreen screen;
  screen.SetWindow(1, 25);
  screen.Write(sent);
  return screen;
}

// The row of `screen` that holds `text`, or 0.
int RowHolding(const LocalScreen& screen, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST_F(ChatTest, ChatAtAPressEnterPromptKeepsEachLineOnItsOwnRow) {
  PressAt(1, keys::kF10);
  At(2, [this] {
    for (char c : std::string("hello caller"))
      console().Press(std::string(1, c));
    // The interrupted prompt suppresses the line break of its own Enter. SavedState turns that off
    // for the chat; otherwise "hi sysop" would land on this same row.
    console().Press("\r");
  });
  TypeAt(3, "hi sysop\r");
  At(4, [this] {
    const LocalScreen caller = CallerScreen(line().sent);
    const int sysop_row = RowHolding(caller, "hello caller");
    ASSERT_NE(sysop_row, 0);
    EXPECT_EQ(RowHolding(caller, "hi sysop"), sysop_row + 1)
        << caller.RowText(sysop_row);
    console().Press(keys::kEsc);
  });
  TypeAt(5, "\r");  // the chat's press-Enter
  TypeAt(6, "\r");  // the interrupted prompt
  PressEnter(s());
  // The prompt's own Enter is still taken without a line break, and the
  // output position goes back to where the prompt found it.
  EXPECT_FALSE(s().input.SuppressNewLine);
  EXPECT_EQ(s().out.CursorRow, 1);
}

TEST_F(ChatTest, ShellAfterARepaintShowsItsMessageOnARowOfItsOwn) {
  DisplayText(s().out, "some text", {.foreground = 7, .row = 20, .column = 1});
  PressAt(1, keys::kF10);
  PressAt(2, keys::kEsc);
  TypeAt(3, "\r");  // the chat's press-Enter: the screen is repainted
  PressAt(4, keys::kF5);
  // With a negative descriptor SysopShell starts no shell, and the checks in the callback below
  // would not run.
  console().terminal_fd = 7;
  h->runner.on_shell = [this] {
    const LocalScreen caller = CallerScreen(line().sent);
    const int row = RowHolding(caller, "Sysop has exited to DOS ...");
    ASSERT_NE(row, 0);
    // The prompt stood on row 23, which SysopShell clears before it writes its message there; a
    // leftover of the prompt would show as ENTER.
    EXPECT_EQ(caller.RowText(row).find("ENTER"), std::string::npos)
        << caller.RowText(row);
    // Nothing scrolled the repainted screen away.
    EXPECT_EQ(RowHolding(caller, "some text"), 20);
  };
  TypeAt(6, "\r");  // "I'm back"
  TypeAt(7, "\r");  // the interrupted prompt
  PressEnter(s());
}

}  // namespace
}  // namespace qorvetta
