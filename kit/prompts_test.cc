/*
 * Drives the press-Enter prompts, ClearInput, CarrierLost and CarrierCheckpoint through a
 * connected session, and checks the bytes sent, the local screen and the clock. A prompt call
 * returns only when its field is answered or the call ends, so the keys, screen checks and
 * hang-ups due during it are scheduled first with TypeAt and At. Tests that expect ProgramEnd call
 * AllowDoorEnd beforehand. Table-driven tests that need a new session for each case call Restart
 * at the top of the loop.
 */
#include "kit/prompts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/carrier_watch.h"
#include "output/display_text.h"
#include "platform/fault.h"
#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

using PromptsTest = ConnectedSession;

TEST_F(PromptsTest, PressEnterOnRow23ScrollsShowsThePromptAndCleansUp) {
  s().out.CursorRow = 23;
  s().out.CursorColumn = 40;
  DisplayText(s().out, "last line", {.row = 23, .column = 1});
  // Drops the bytes of the set-up text, so that what is taken after the prompt is the prompt's own
  // output.
  line().TakeSent();
  At(1, [this] {
    EXPECT_NE(s().screens.local.RowText(23).find("Press (ENTER) to Continue"),
              std::string::npos);
    // Scrolled up a row.
    EXPECT_EQ(s().screens.local.RowText(22).substr(0, 9), "last line");
  });
  // The continue prompt's field holds up to 80 characters and does not enter by itself, so the
  // whole word is accepted and only the Enter ends the wait.
  TypeAt(2, "anything\r");
  PressEnter(s());
  const std::string sent = line().TakeSent();
  EXPECT_NE(sent.find("ENTER"), std::string::npos);
  EXPECT_EQ(sent.find("anything"), std::string::npos);  // nothing echoed
  EXPECT_EQ(s().screens.local.RowText(23), std::string(80, ' '));
  EXPECT_EQ(s().out.CursorRow, 23);
  // The prompt remembers the position after its line break on row 23, so the cursor comes back to
  // column 1 and not to where the text left it.
  EXPECT_EQ(s().out.CursorColumn, 1);
  // WaitAtPrompt sets this flag and does not clear it; the input field has to use it up, or a
  // later field would lose its line break.
  EXPECT_FALSE(s().input.SuppressNewLine);
}

TEST_F(PromptsTest, PressEnterForATerminalWithoutAnsi) {
  s().caller.Ansi = false;
  s().out.CursorRow = 5;
  TypeAt(1, "\r");
  PressEnter(s());
  const std::string sent = line().TakeSent();
  // The 27 blanks are the indent, and the text brings one more of its own.
  EXPECT_NE(sent.find(std::string(27, ' ') + " Press (ENTER) to Continue "),
            std::string::npos);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
}

TEST_F(PromptsTest, PressEnterOrExitLeavesTheKeyTyped) {
  struct Case {
    std::string typed;
    std::string result;
  };
  // The field takes one character and enters by itself, so a letter needs no Enter after it, keeps
  // its case, and is accepted even when it is not E.
  const Case cases[] = {{"e", "e"}, {"E", "E"}, {"\r", ""}, {"x", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Restart({2026, 12, 22, 10, 0, 0});
    s().out.CursorRow = 10;
    At(1, [this] {
      EXPECT_NE(s().screens.local.RowText(23).find(
                    "Press (ENTER) to Continue or (E) to Exit"),
                std::string::npos);
    });
    TypeAt(2, c.typed);
    PressEnterOrExit(s());
    EXPECT_EQ(s().input.InputResult, c.result);
    EXPECT_EQ(s().screens.local.RowText(23), std::string(80, ' '));
  }
}

TEST_F(PromptsTest, KeysTypedBeforeTheCallerSawThePromptDoNotAnswerIt) {
  struct Keys {
    double at;
    std::string bytes;
  };
  struct Case {
    const char* name;
    void (*prompt)(Session&);
    std::string typed_ahead;  // waiting when the prompt is due
    double taken_at;          // when the line has taken the prompt (0: sent)
    std::string with_prompt;  // arrives as the prompt goes out
    std::vector<Keys> keys;   // typed after it was sent
    bool key_with_word_it_was_taken;  // "E" comes with that word
    std::string result;
    double answered_at;
  };
  const Case cases[] = {
      {"the Enter sent with the tenth digit",
       PressEnter,
       "\r",
       0,
       "",
       {{0.1, "\r"}},
       false,
       "",
       0.1},
      {"E typed ahead, Enter once it shows",
       PressEnterOrExit,
       "e",
       0,
       "",
       {{0.001, "\r"}},
       false,
       "",
       0.001},
      {"a key the moment it shows",
       PressEnterOrExit,
       "e",
       0,
       "E",
       {},
       false,
       "E",
       0},
      {"a slow line: typed while it carries the prompt",
       PressEnterOrExit,
       "",
       0.3,
       "e",
       {{0.2, "x"}, {0.4, "E"}},
       false,
       "E",
       0.4},
      {"a key that comes with the word the prompt was taken",
       PressEnterOrExit,
       "",
       0.3,
       "",
       {{0.2, "x"}},
       true,
       "E",
       0.3},
      {"a line that takes nothing is waited for a few seconds",
       PressEnterOrExit,
       "",
       1000,
       "",
       {{1, "x"}, {5.5, "E"}},
       false,
       "E",
       5.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    s().out.CursorRow = 10;
    line().Type(c.typed_ahead);
    const auto start = clock().Monotonic();
    auto shown_at = std::chrono::milliseconds(-1);
    // The sentinel -1 lets only the first send holding the words count, so with_prompt is typed
    // once. "to Continue" is matched because no colour code falls inside it.
    line().on_send = [&] {
      if (shown_at.count() < 0 &&
          line().sent.find("to Continue") != std::string::npos) {
        shown_at = clock().Monotonic();
        line().Type(c.with_prompt);
      }
    };
    if (c.taken_at > 0) {
      line().holds_output = true;
      const auto taken =
          std::chrono::milliseconds(static_cast<int64_t>(c.taken_at * 1000));
      // The hook runs during the prompt call, after this block has ended, so taken is captured by
      // copy. Until that time the output stays untaken and the prompt goes on discarding: with
      // taken_at 0.3, an "x" at 0.2 is lost and an "E" at 0.4 answers. With 1000 the five-second
      // stall limit ends the wait first, so the "E" at 5.5 is kept.
      line().on_untaken = [&, taken, with_key = c.key_with_word_it_was_taken] {
        if (line().untaken == 0 || clock().Monotonic() - start < taken) {
          return;
        }
        line().untaken = 0;
        if (with_key) line().Type("E");
      };
    }
    for (const Keys& k : c.keys) TypeAt(k.at, k.bytes);
    c.prompt(s());
    EXPECT_EQ(shown_at, start);  // drawn with no pause
    EXPECT_EQ(s().input.InputResult, c.result);
    EXPECT_EQ((clock().Monotonic() - start).count(),
              static_cast<int64_t>(c.answered_at * 1000));
  }
}

TEST_F(PromptsTest, HangUpWhileTheLineCarriesThePromptEndsTheCall) {
  AllowDoorEnd();
  line().holds_output = true;
  At(0.2, [this] { line().carrier = false; });
  const auto start = clock().Monotonic();
  EXPECT_THROW(PressEnter(s()), ProgramEnd);
  // The carrier drops at 200 ms, and the wait must notice it within the next 100 ms instead of
  // running to the five-second stall limit.
  EXPECT_LT(clock().Monotonic() - start, std::chrono::milliseconds(300));
}

TEST_F(PromptsTest, ClearInputEmptiesTheChosenSides) {
  struct Case {
    InputSides sides;
    bool line_emptied;
    bool keys_emptied;
  };
  const Case cases[] = {{InputSides::kLine, true, false},
                        {InputSides::kLocalKeyboard, false, true},
                        {InputSides::kBoth, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sides));
    line().Type("123");
    console().Press("a");
    ClearInput(s(), c.sides);
    EXPECT_EQ(line().input.empty(), c.line_emptied);
    EXPECT_EQ(console().keys.empty(), c.keys_emptied);
    // There is no Restart in this loop, so the side that the case left filled is emptied by hand.
    line().input.clear();
    console().keys.clear();
  }
}

TEST_F(PromptsTest, CarrierLostTellsTheSysopAndEndsWithoutGoodbye) {
  struct Case {
    bool local_display;
    bool shown;
  };
  const Case cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local_display);
    Restart({2026, 12, 22, 10, 0, 0});
    AllowDoorEnd();
    s().caller.LocalDisplayOn = c.local_display;
    line().carrier = false;
    const LocalScreen before = s().screens.local;
    EXPECT_THROW(CarrierLost(s()), ProgramEnd);
    if (c.shown) {
      // Offset 19 is column 20, where "Carrier" starts. The 17 characters of "Carrier lost ... "
      // put "Loading" at column 37, where the second colour is checked.
      EXPECT_EQ(s().screens.local.RowText(10).substr(19, 33),
                "Carrier lost ... Loading Test BBS");
      EXPECT_EQ(s().screens.local.GetCell(10, 20).attr, Attribute(12, 0));
      EXPECT_EQ(s().screens.local.GetCell(10, 37).attr, Attribute(11, 0));
    } else {
      // With the local display off, the whole screen must equal the copy taken before the call.
      EXPECT_TRUE(s().screens.local == before);
    }
    EXPECT_EQ(line().TakeSent().find("Thank you"), std::string::npos);
  }
}

TEST_F(PromptsTest, CheckpointRunsTheWatchOnlyWhenArmedAndPending) {
  struct Case {
    const char* name;
    bool armed;
    bool pending;
    bool running;
    bool ends;
  };
  // Running guards against the watch being entered again from a checkpoint inside it, so that case
  // must return without ending the door.
  const Case cases[] = {
      {"armed and pending", true, true, false, true},
      {"nothing pending", true, false, false, false},
      {"not armed: the event is forgotten", false, true, false, false},
      {"already running", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    AllowDoorEnd();
    s().line.com.event = {
        .Pending = c.pending, .Armed = c.armed, .Running = c.running};
    bool ended = false;
    try {
      CarrierCheckpoint(s());
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends);
    if (!c.armed) {
      EXPECT_FALSE(s().line.com.event.Pending);
      // Arming the watch afterwards must not bring back the event that the unarmed checkpoint
      // dropped.
      ArmCarrierWatch(s());
      EXPECT_NO_THROW(CarrierCheckpoint(s()));
    }
  }
}

TEST_F(PromptsTest, HangUpDuringALongTextEndsTheDoorAtTheNextCheckpoint) {
  AllowDoorEnd();
  line().hang_up_after = 100;
  DisplayText(s().out, std::string(500, 'z'), {});
  // The hang-up only marks the event as pending; DisplayText returns normally, and the door ends
  // at the checkpoint below.
  EXPECT_TRUE(s().line.com.event.Pending);
  EXPECT_EQ(line().sent.size(), 100u);  // stopped at the first unsent byte
  EXPECT_THROW(CarrierCheckpoint(s()), ProgramEnd);
  EXPECT_NE(s().screens.local.RowText(10).find("Carrier lost ..."),
            std::string::npos);
}

}  // namespace
}  // namespace qorvetta
