/*
 * Runs InputLine against a connected session whose clock, line and console follow a script, and
 * checks the text left in InputResult, the bytes sent to the caller and the local screen.
 * InputLine does not return until its field ends, so what happens during a call is queued
 * beforehand: TypeAt sends bytes from the caller, PressAt presses a key at the sysop's keyboard,
 * and At runs a check or a change partway through. A script therefore needs something that ends
 * the field: Enter, a full field, a time limit or the end of the door. Table tests that drive the
 * field call Restart before each row. KeyCode is tested on its own at the end, without a session.
 */
#include "kit/input_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "output/display_text.h"
#include "platform/fault.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

using InputLineTest = ConnectedSession;

// The field's limit is measured from start_time_, which typing does not move; typed characters
// renew only LastActivity, which serves the idle check. A caller who keeps typing is therefore
// still cut off.
TEST_F(InputLineTest, PerCallTimeOutCutsOffACallerWhoKeepsTyping) {
  struct Case {
    const char* name;
    LocalTime start;
  };
  const Case cases[] = {{"morning", {2026, 12, 22, 10, 0, 0}},
                        {"across midnight", {2026, 12, 22, 23, 58, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.start);
    const int32_t start = SecondsNow();
    // A digit and a backspace every 20 seconds: never idle, never full.
    for (int t = 10; t < 400; t += 20) {
      TypeAt(t, "5");
      TypeAt(t + 10, "\b");
    }
    InputLine(s(), NumberField());
    EXPECT_EQ(s().input.InputResult, "-1");
    int32_t elapsed = SecondsNow() - start;
    // Across midnight the second of day starts again: 86280 at 23:58:00 and 180 at 00:03:00 give
    // -86100, and adding a day's 86400 seconds gives 300.
    if (elapsed < 0) elapsed += 24 * 3600;
    // The comparison is strict, so a pass at 299 seconds elapsed goes on and the one at 300 ends
    // the call.
    EXPECT_EQ(elapsed, 300);  // the first second past 299
    const std::string sent = line().TakeSent();
    EXPECT_NE(sent.find('5'), std::string::npos);
    // The time-out returns straight from Pass without going through EndOfInput, which is where the
    // new line is sent.
    EXPECT_NE(sent.substr(sent.size() - 2), "\r\n");  // no line feed after
  }
}

TEST_F(InputLineTest, EndsOnEnterOrAFullField) {
  struct Case {
    const char* name;
    InputArguments args;
    std::string typed;
    std::string result;
    // Bytes the field must leave unread. With AutoEnter the call returns on the character that
    // fills it, so of eleven digits the last stays on the line for the next reader.
    std::string left_on_line;
  };
  // With AutoEnter off and no time limit, Enter is what ends this field; three characters are far
  // from its maximum of 80.
  InputArguments press_enter = NumberField();
  press_enter.MaxLength = 80;
  press_enter.AutoEnter = false;
  press_enter.TimeLimitSeconds = 0;
  const Case cases[] = {
      {"Enter on an empty field", NumberField(), "\r", "", ""},
      {"tenth digit ends the field", NumberField(), "01234567895", "0123456789",
       "5"},
      {"typed -1 reads as the time-out", NumberField(), "-1\r", "-1", ""},
      {"Enter without a full field", press_enter, "abc\r", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    TypeAt(1, c.typed);
    InputLine(s(), c.args);
    EXPECT_EQ(s().input.InputResult, c.result);
    EXPECT_EQ(std::string(line().input.begin(), line().input.end()),
              c.left_on_line);
    const std::string sent = line().TakeSent();
    // Enter and a full field both finish in EndOfInput, which sends the new line unless
    // SuppressNewLine is set. For a typed -1 this is what differs from a time-out, since the
    // result text is the same.
    EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");  // the line feed
  }
}

TEST_F(InputLineTest, FullFieldRefusesWithABellToTheCallerOnly) {
  InputArguments args = NumberField();
  args.MaxLength = 80;
  args.AutoEnter = false;
  args.TimeLimitSeconds = 0;
  // Without echo the characters send nothing and the line cannot wrap, so the bell is easy to
  // count in the output.
  args.Echo = false;
  // Eighty characters fill the field; the 81st meets Full() before it is stored and is refused
  // with the bell. Enter is still taken, because it is tested before printable keys.
  TypeAt(1, std::string(81, 'a') + "\r");
  const uint64_t local_bells = s().screens.local.bells();
  InputLine(s(), args);
  EXPECT_EQ(s().input.InputResult, std::string(80, 'a'));
  const std::string sent = line().TakeSent();
  EXPECT_EQ(Count(sent, "\a"), 1u);
  EXPECT_EQ(s().screens.local.bells(), local_bells);
}

TEST_F(InputLineTest, EchoZeroShowsNothingAndKeepsTheColumn) {
  InputArguments args = NumberField();
  args.Echo = false;
  s().out.CursorRow = 5;
  // Close enough to the edge that echoing five characters would pass column 80 and set off a wrap;
  // without echo the column must not move at all.
  s().out.CursorColumn = 78;
  const std::string row_before = s().screens.local.RowText(5);
  At(0.5, [this] { line().TakeSent(); });  // the prompt's positioning
  TypeAt(1, "12345");
  At(2, [this] { EXPECT_EQ(s().out.CursorColumn, 78); });
  TypeAt(3, "\r");
  InputLine(s(), args);
  EXPECT_EQ(s().input.InputResult, "12345");
  EXPECT_EQ(s().screens.local.RowText(5), row_before);
  // Only Enter's new line may remain, as the earlier output was taken away at half a second.
  EXPECT_EQ(line().TakeSent(), "\r\n");
}

TEST_F(InputLineTest, WrapsAtColumn79AndBackspacesBackOverTheBreak) {
  s().out.CursorRow = 5;
  s().out.CursorColumn = 1;
  // 76 characters fill columns 1 to 76, so after "abc" the cursor stands at column 80, the point
  // where WordWrap runs. It cuts after the last blank: the 76 characters go to the wrap buffer and
  // "abc" stays as the current text.
  const std::string head = std::string(75, 'x') + " ";
  // "abc" fills columns 77 to 79: the word moves to the next row.
  TypeAt(1, head + "abc");
  At(2, [this, head] {
    // The word is blanked out of its old place before it is written again: the cursor goes back
    // from 80 to 77 and three blanks cover "abc".
    EXPECT_EQ(s().screens.local.RowText(5), head + "    ");
    EXPECT_EQ(s().screens.local.RowText(6).substr(0, 4), "abc ");
    EXPECT_EQ(s().out.CursorRow, 6);
    EXPECT_EQ(s().out.CursorColumn, 4);
  });
  // Back over the break: the cursor returns to the end of row 5.
  TypeAt(3, "\b\b\b");
  At(4, [this] {
    EXPECT_EQ(s().out.CursorRow, 5);
    // The restored line is the first one, so its column counts from where typing began: 1 + 76 =
    // 77. Later lines would count from column 1.
    EXPECT_EQ(s().out.CursorColumn, 77);
    EXPECT_EQ(s().screens.local.RowText(6).substr(0, 3), "   ");
  });
  TypeAt(5, "z\r");
  InputLine(s(), ChatLine());
  EXPECT_EQ(s().input.InputResult, head + "z");
  EXPECT_EQ(s().screens.local.RowText(5).substr(75, 2), " z");
}

TEST_F(InputLineTest,
       WrappedLinesJoinWithTheirBlanksAndAWordLongerThanARowRunsOn) {
  s().out.CursorRow = 1;
  s().out.CursorColumn = 1;
  // Far more than 21 rows of words, then one long word: every character is
  // kept, whether the line wraps, stops wrapping or runs on.
  std::string typed;
  // Each word takes six columns, so 13 words fill 78 and the next "w" sets off the wrap. Twenty
  // such rows hold 1560 characters and fill the buffer; the remaining 960 of the 2520 stay in the
  // current text, and EndOfInput joins the two.
  for (int i = 0; i < 400; ++i) typed += "word" + std::to_string(i % 10) + " ";
  typed += std::string(120, 'y');
  TypeAt(1, typed + "\r");
  InputLine(s(), ChatLine());
  EXPECT_EQ(s().input.InputResult, typed);
  EXPECT_EQ(s().out.CursorRow, 22);  // 20 rows wrapped, then Enter
}

TEST_F(InputLineTest, BackspaceWithTheLocalDisplayOffStillStepsBack) {
  // Sets the flag directly instead of pressing F9, so HideCallerScreen has not run. The test with
  // F9 further down covers erasing on the hidden copy.
  s().caller.LocalDisplayOn = false;
  s().out.CursorRow = 5;
  s().out.CursorColumn = 10;
  TypeAt(1, "12\b3\r");
  InputLine(s(), NumberField());
  EXPECT_EQ(s().input.InputResult, "13");
  // The 3 is echoed where the 2 was erased.
  EXPECT_NE(line().TakeSent().find("\b \b\x1b[5;11f\x1b[1;33;40m3"),
            std::string::npos);
}

TEST_F(InputLineTest, KeysFromBothSidesInOnePass) {
  struct Case {
    const char* name;
    std::string line_byte;
    std::string local_key;
    std::string result;
    int time_adjust;
  };
  const Case cases[] = {
      {"the sysop's character wins", "b", "a", "a", 0},
      {"caller types while the sysop adds time", "b", keys::kUp, "b", -5},
      {"caller's Esc outside chat is a control key", "\x1b", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    // Both keys arrive in one event, so a single pass finds them together. A printable single-byte
    // local key replaces the caller's character, while an extended key leaves it alone and then
    // acts as a sysop key.
    At(1, [&] {
      line().Type(c.line_byte);
      if (!c.local_key.empty()) console().Press(c.local_key);
    });
    TypeAt(2, "\r");
    InputLine(s(), NumberField());
    EXPECT_EQ(s().input.InputResult, c.result);
    EXPECT_EQ(s().caller.SysopTimeAdjust, c.time_adjust);
  }
}

TEST_F(InputLineTest, WhichCharactersReachTheField) {
  struct Case {
    const char* name;
    bool fossil_mode;
    std::string line_bytes;
    std::string local_key;  // pressed with the first line byte
    std::string result;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x7f3"
  // would be one escape, not DEL and a 3. The field does not parse escape sequences itself, so the
  // caller's cursor keys must be swallowed by the receiving side, or their printable tails such as
  // "[A" would be typed.
  const Case cases[] = {
      {"DEL erases as Backspace does", false,
       "12\x7f"
       "3\r",
       "", "13"},
      {"the caller's cursor and function keys add nothing", false,
       "1\x1b[A2\x1bOP3\x1b[15~4\x1b[[A5\x1b[1;5D6\r", "", "123456"},
      {"a lone Esc leaves the next key standing", false,
       "1\x1b"
       "2\r",
       "", "12"},
      {"128 and above from the line", false,
       "a\x80\xff"
       "b\r",
       "", "ab"},
      {"above 127 from the sysop", false, "\r", "\xe9", ""},
      {"control characters", false,
       "a\x01\x1f"
       "b\r",
       "", "ab"},
      {"star from a FOSSIL line", true, "1*2\r", "", "12"},
      {"star from the built-in line", false, "1*2\r", "", "1*2"},
      {"extended keys add nothing", false, "\r", keys::kF3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    s().line.FossilMode = c.fossil_mode;
    InputArguments args = NumberField();
    // Zero removes the maximum, so Full() is never true and each row runs until its Enter.
    args.MaxLength = 0;
    At(1, [&] {
      if (!c.local_key.empty()) console().Press(c.local_key);
    });
    TypeAt(2, c.line_bytes);
    InputLine(s(), args);
    EXPECT_EQ(s().input.InputResult, c.result);
  }
}

// Each key is pressed one second before Enter, so it is acted on in a pass of its own and the
// checks see the session after the field has ended.
TEST_F(InputLineTest, SysopKeysActOnTheSession) {
  struct Case {
    const char* name;
    DropFileKind drop_file_kind;
    std::string key;
    std::function<void(Session&)> check;
  };
  const Case cases[] = {
      {"Up gives five minutes", DropFileKind::kDoorSys, keys::kUp,
       [](Session& s) {
         // The adjustment counts minutes taken away, so giving time makes it negative: 60 minutes
         // become 65 with -5, and 55 with the +5 of the Down key.
         EXPECT_EQ(s.caller.SysopTimeAdjust, -5);
         EXPECT_EQ(s.caller.MinutesLeftNow, 65);
         EXPECT_EQ(s.caller.SysopTimeAdjust, -5);
       }},
      {"Down takes five", DropFileKind::kDoorSys, keys::kDown,
       [](Session& s) { EXPECT_EQ(s.caller.MinutesLeftNow, 55); }},
      {"Left lowers the level", DropFileKind::kDoorSys, keys::kLeft,
       [](Session& s) { EXPECT_EQ(s.caller.SecurityLevel, 9); }},
      {"Right raises it", DropFileKind::kDoorSys, keys::kRight,
       [](Session& s) {
         EXPECT_EQ(s.caller.SecurityLevel, 11);
         // The number in brackets is the level at the start, which stays 10 while the current
         // level moves to 11.
         EXPECT_EQ(s.screens.local.RowText(25).substr(14, 11), "Sec(10)=11 ");
       }},
      {"Home shows the help line", DropFileKind::kDoorSys, keys::kHome,
       [](Session& s) {
         EXPECT_TRUE(s.screens.HelpLineShown);
         EXPECT_EQ(s.screens.local.RowText(25).substr(0, 12), "  F3=Print[N");
       }},
      {"F3 toggles the printer", DropFileKind::kDoorSys, keys::kF3,
       [](Session& s) {
         // ToggleMark clears HelpLineShown before drawing, so the help line is drawn afresh and
         // the mark at index 11 turns from N to Y.
         EXPECT_TRUE(s.caller.PrinterOn);
         EXPECT_EQ(s.screens.local.RowText(25)[11], 'Y');
       }},
      {"F4 toggles the page bell", DropFileKind::kDoorSys, keys::kF4,
       [](Session& s) {
         EXPECT_TRUE(s.caller.PageBell);
         EXPECT_EQ(s.screens.local.RowText(25)[23], 'Y');
       }},
      {"F7 toggles the caller alarm", DropFileKind::kDoorSys, keys::kF7,
       [](Session& s) {
         EXPECT_TRUE(s.caller.CallerAlarm);
         EXPECT_EQ(s.screens.local.RowText(25)[46], 'Y');
       }},
      {"F9 turns the local display off", DropFileKind::kDoorSys, keys::kF9,
       [](Session& s) {
         EXPECT_FALSE(s.caller.LocalDisplayOn);
         EXPECT_EQ(s.screens.local.RowText(24), std::string(80, ' '));
       }},
      {"Alt-X on a PCBoard call", DropFileKind::kPcboardSys, keys::kAltX,
       [](Session& s) { EXPECT_EQ(s.caller.SysopNextFlag, "X"); }},
      {"Alt-N on a USERS.SYS call", DropFileKind::kUsersSys, keys::kAltN,
       [](Session& s) { EXPECT_EQ(s.caller.SysopNextFlag, "N"); }},
      {"Alt-X on a DOOR.SYS call", DropFileKind::kDoorSys, keys::kAltX,
       [](Session& s) { EXPECT_EQ(s.caller.SysopNextFlag, ""); }},
      {"Esc outside chat does nothing", DropFileKind::kDoorSys, keys::kEsc,
       [](Session& s) { EXPECT_EQ(s.input.InputResult, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    s().caller.DropFileKind = c.drop_file_kind;
    s().caller.SecurityLevel = 10;
    s().caller.StartSecurityLevel = 10;
    PressAt(1, c.key);
    PressAt(2, keys::kEnter);
    InputLine(s(), NumberField());
    c.check(s());
  }
}

TEST_F(InputLineTest, F9TurnsTheLocalDisplayBackOn) {
  PressAt(1, keys::kF9);
  PressAt(2, keys::kF9);
  PressAt(3, keys::kEnter);
  InputLine(s(), NumberField());
  EXPECT_TRUE(s().caller.LocalDisplayOn);
  EXPECT_EQ(s().screens.local.RowText(25).substr(59, 9), "HOME=Help");
  // Turning the display on opens the window to row 25 to paint the two bottom rows, then must
  // narrow it again to keep the status line out of the caller's area.
  EXPECT_EQ(s().screens.local.window_bottom(), 23);
}

TEST_F(InputLineTest, F9BackOnShowsTheCallersScreenAsItIsNow) {
  DisplayText(s().out, "before", {.row = 3, .column = 1});
  PressAt(1, keys::kF9);  // off
  At(2, [this] {
    EXPECT_EQ(s().screens.local.RowText(3).substr(0, 6), std::string(6, ' '));
    // What the caller is shown meanwhile ...
    DisplayText(s().out, "while off", {.row = 5, .column = 10});
    console().Press(keys::kF9);  // on
  });
  At(3, [this] {
    // ... is on the sysop's screen at once, with what was there before.
    EXPECT_EQ(s().screens.local.RowText(3).substr(0, 6), "before");
    EXPECT_EQ(s().screens.local.RowText(5).substr(9, 9), "while off");
    EXPECT_EQ(s().screens.local.RowText(25).substr(59, 9), "HOME=Help");
    console().Press(keys::kEnter);
  });
  InputLine(s(), NumberField());
}

TEST_F(InputLineTest, F9BackOnShowsWhatTheCallerErasedWhileOff) {
  PressAt(1, keys::kF9);  // off
  // F9 has hidden the caller's screen by now, so the erase must reach the hidden copy; otherwise
  // the 2 would reappear when the display comes back.
  TypeAt(2, "12\b");
  At(3, [this] { console().Press(keys::kF9); });  // on
  At(4, [this] {
    const std::string row = s().screens.local.RowText(s().out.CursorRow);
    EXPECT_NE(row.find('1'), std::string::npos) << row;
    EXPECT_EQ(row.find("12"), std::string::npos) << row;
    console().Press(keys::kEnter);
  });
  InputLine(s(), NumberField());
  EXPECT_EQ(s().input.InputResult, "1");
}

TEST_F(InputLineTest, F8DropsTheCallerBackToTheBbs) {
  AllowDoorEnd();
  PressAt(1, keys::kF8);
  // F8 leaves through DoorExit, which never returns, so the call ends in an exception instead of a
  // result.
  EXPECT_THROW(InputLine(s(), NumberField()), ProgramEnd);
  EXPECT_NE(line().TakeSent().find("Thank you for using"), std::string::npos);
}

TEST_F(InputLineTest, LostCarrierEndsTheWait) {
  AllowDoorEnd();
  // A hang-up wakes the sleeping field just as input does, and the carrier checkpoint in that pass
  // ends the door.
  At(5, [this] { line().carrier = false; });
  EXPECT_THROW(InputLine(s(), NumberField()), ProgramEnd);
  EXPECT_NE(s().screens.local.RowText(10).find("Carrier lost ..."),
            std::string::npos);
}

TEST_F(InputLineTest, AWaitingPromptWakesOnlyForItsDeadlines) {
  // Local mode: no line resets, which have waits of their own. Bytes on a
  // line that local mode does not read must not wake it either.
  s().caller.LocalMode = true;
  line().Type("noise");
  InputArguments args = NumberField();
  args.TimeLimitSeconds = 200;
  const int waits_before = clock().waits();
  const auto start = clock().Monotonic();
  InputLine(s(), args);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           clock().Monotonic() - start)
                           .count();
  EXPECT_EQ(s().input.InputResult, "-1");
  EXPECT_GE(seconds, 200);
  // The status refresh each half minute and the field's own limit.
  EXPECT_LE(clock().waits() - waits_before, seconds / 30 + 2);
}

TEST_F(InputLineTest, StatusLineIsRefreshedOnTheHalfMinute) {
  // Refreshed at 10:00:00, not again until 10:00:30.
  s().caller.MinutesLeft = 90;
  At(15, [this] { s().caller.MinutesLeft = 70; });
  At(29,
     [this] { EXPECT_EQ(s().screens.local.RowText(25).substr(70, 3), " 90"); });
  // Second 31 is no half-minute second, so Enter's own pass refreshes nothing; the 70 must come
  // from the refresh at second 30.
  TypeAt(31, "\r");
  InputLine(s(), NumberField());
  EXPECT_EQ(s().screens.local.RowText(25).substr(70, 3), " 70");
}

// A console that showed nothing (a socket console nobody was attached to)
// let the refreshes wait; whoever wakes it, attaching, gets them at once.
TEST_F(InputLineTest, AConsoleThatShowedNothingIsShownTheScreenAsItIsNow) {
  // With nobody watching, the field sleeps through second 30, as the minutes left are nowhere near
  // running out.
  console().shows_nothing = true;
  s().caller.MinutesLeft = 90;
  At(15, [this] { s().caller.MinutesLeft = 70; });
  ScreenImage shown_at_key;
  // Captures the screen when the key is handled, which shows the order within a pass: missed
  // refreshes are made up and presented before the keyboard is read.
  console().on_key = [this, &shown_at_key] { shown_at_key = console().last; };
  PressAt(40.5, "\r");
  InputLine(s(), NumberField());
  EXPECT_EQ(shown_at_key.RowText(25).substr(70, 3), " 70");
}

TEST(KeyCodeTest, FirstBytePlus256TimesTheSecond) {
  struct Case {
    // Extended keys begin with a zero byte, so the key must carry its length. Up is the bytes 0
    // and 0x48, giving 0x48 × 256 = 0x4800, which no single-byte key can equal.
    std::string key;
    uint16_t code;
  };
  const Case cases[] = {{"", 0},
                        {"\x1b", 27},
                        {"a", 97},
                        {keys::kUp, 0x4800},
                        {keys::kAltX, 0x2D00}};
  for (const Case& c : cases) EXPECT_EQ(KeyCode(c.key), c.code);
}

}  // namespace
}  // namespace qorvetta
