/*
 * Feeds the key decoder byte strings as a terminal would send them and compares the key texts that
 * come out. The times are invented offsets from one fixed start, so the Esc timeout is tested
 * without waiting. Two tables cover single inputs, one for bytes that give exactly one key and one
 * for bytes that give none, each case on a fresh decoder. The tests after them keep one decoder
 * across several steps, because what they check is the state between bytes: a pending Esc, a
 * sequence cut short, a CR waiting for its LF.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvetta {
namespace {

using std::chrono::milliseconds;

const KeyDecoder::TimePoint kStart{};

// Built from a counted string because the literal "\0" would convert to an empty string. Ext(0x48)
// is the two bytes 00h 48h, the text for Up.
std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// Feeds every byte at `at` and collects the keys that come out.
std::vector<std::string> FeedAll(KeyDecoder& decoder, std::string_view bytes,
                                 KeyDecoder::TimePoint at = kStart) {
  std::vector<std::string> keys;
  // Flush() is not called here, so an unfinished sequence stays pending in the decoder and a later
  // call on the same decoder continues it.
  for (char c : bytes) {
    if (auto key = decoder.Feed(static_cast<uint8_t>(c), at)) {
      keys.push_back(*key);
    }
  }
  return keys;
}

// In the table of swallowed input `key` is left empty and not read.
struct SequenceCase {
  const char* name;
  std::string bytes;
  std::string key;
};

// What xterm, rxvt, screen and the Linux console send for the sysop's keys.
TEST(KeyDecoderTest, TerminalSequencesGivePcKeys) {
  // Some literals are split after "\x1b" because a hex escape takes every hex digit that follows:
  // "\x1ba" would be one escape, 1BAh, not Esc and 'a'. Letters such as 'x' or 'n' end the escape
  // by themselves.
  const SequenceCase cases[] = {
      {"xterm up", "\x1b[A", Ext(0x48)},
      {"xterm down", "\x1b[B", Ext(0x50)},
      {"xterm right", "\x1b[C", Ext(0x4D)},
      {"xterm left", "\x1b[D", Ext(0x4B)},
      {"application up", "\x1bOA", Ext(0x48)},
      {"application down", "\x1bOB", Ext(0x50)},
      {"application right", "\x1bOC", Ext(0x4D)},
      {"application left", "\x1bOD", Ext(0x4B)},
      {"ctrl up", "\x1b[1;5A", Ext(0x48)},
      {"shift alt left", "\x1b[1;4D", Ext(0x4B)},
      {"xterm home", "\x1b[H", Ext(0x47)},
      {"application home", "\x1bOH", Ext(0x47)},
      {"vt220 home", "\x1b[1~", Ext(0x47)},
      {"rxvt home", "\x1b[7~", Ext(0x47)},
      {"ctrl home", "\x1b[1;5H", Ext(0x47)},
      {"xterm end", "\x1b[F", Ext(0x4F)},
      {"vt220 end", "\x1b[4~", Ext(0x4F)},
      {"insert", "\x1b[2~", Ext(0x52)},
      {"delete", "\x1b[3~", Ext(0x53)},
      {"page up", "\x1b[5~", Ext(0x49)},
      {"page down", "\x1b[6~", Ext(0x51)},
      {"xterm F1", "\x1bOP", Ext(0x3B)},
      {"xterm F2", "\x1bOQ", Ext(0x3C)},
      {"xterm F3", "\x1bOR", Ext(0x3D)},
      {"xterm F4", "\x1bOS", Ext(0x3E)},
      {"ctrl F3", "\x1b[1;5R", Ext(0x3D)},
      {"rxvt F1", "\x1b[11~", Ext(0x3B)},
      {"rxvt F4", "\x1b[14~", Ext(0x3E)},
      {"linux F1", "\x1b[[A", Ext(0x3B)},
      {"linux F2", "\x1b[[B", Ext(0x3C)},
      {"linux F3", "\x1b[[C", Ext(0x3D)},
      {"linux F4", "\x1b[[D", Ext(0x3E)},
      {"linux F5", "\x1b[[E", Ext(0x3F)},
      {"F5", "\x1b[15~", Ext(0x3F)},
      {"F6", "\x1b[17~", Ext(0x40)},
      {"F7", "\x1b[18~", Ext(0x41)},
      {"F8", "\x1b[19~", Ext(0x42)},
      {"F9", "\x1b[20~", Ext(0x43)},
      {"F10", "\x1b[21~", Ext(0x44)},
      {"shift F10", "\x1b[21;2~", Ext(0x44)},
      {"F11", "\x1b[23~", Ext(0x85)},
      {"F12", "\x1b[24~", Ext(0x86)},
      {"shift tab", "\x1b[Z", Ext(0x0F)},
      {"keypad enter", "\x1bOM", "\r"},
      {"keypad 7", "\x1bOw", "7"},
      {"alt x", "\x1bx", Ext(0x2D)},
      {"alt shift x", "\x1bX", Ext(0x2D)},
      {"alt n", "\x1bn", Ext(0x31)},
      {"alt a",
       "\x1b"
       "a",
       Ext(0x1E)},
      {"alt z", "\x1bz", Ext(0x2C)},
      {"alt 1",
       "\x1b"
       "1",
       Ext(0x78)},
      {"alt 0",
       "\x1b"
       "0",
       Ext(0x81)},
      {"enter", "\r", "\r"},
      {"line feed", "\n", "\r"},
      {"delete as backspace", "\x7f", "\b"},
      {"ctrl h", "\b", "\b"},
      {"tab", "\t", "\t"},
      {"letter", "q", "q"},
      {"utf-8 e acute", "\xc3\xa9", "\x82"},
      {"utf-8 box corner", "\xe2\x95\x94", "\xc9"},
      {"utf-8 house", "\xe2\x8c\x82", "\x7f"},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fresh decoder matters: the "line feed" case comes right after "enter", and on a shared
    // decoder its LF would count as the second half of that CR and give no key.
    KeyDecoder decoder;
    // Comparing the whole list also catches a sequence that gives the right key and then leaks a
    // byte as text.
    EXPECT_EQ(FeedAll(decoder, c.bytes), std::vector<std::string>{c.key});
    EXPECT_FALSE(decoder.deadline()) << "left a sequence pending";
  }
}

// Bytes that are no key vanish whole and leave the decoder ready for the
// next key.
TEST(KeyDecoderTest, UnknownInputIsSwallowed) {
  // Some inputs lie close to real keys. Esc [ 24;80 R ends like Ctrl-F3 (Esc [ 1;5 R), so the
  // final byte alone cannot decide. C0h AFh would decode to '/' if overlong forms were accepted,
  // and E2h 99h AAh is the note sign, whose CP437 code 0Dh would read as Enter.
  const SequenceCase cases[] = {
      {"unknown csi", "\x1b[99~", ""},
      {"focus in", "\x1b[I", ""},
      {"cursor position report", "\x1b[24;80R", ""},
      {"private mode", "\x1b[?1;2c", ""},
      {"sgr mouse", "\x1b[<0;10;5M", ""},
      {"unknown ss3", "\x1bO~", ""},
      {"bracketed paste start", "\x1b[200~", ""},
      {"overlong parameters", "\x1b[" + std::string(100, '1') + "~", ""},
      {"nul", std::string(1, '\0'), ""},
      {"stray continuation byte", "\x80", ""},
      {"invalid lead byte", "\xff", ""},
      {"overlong utf-8 slash", "\xc0\xaf", ""},
      {"utf-8 without cp437 glyph", "\xe2\x82\xac", ""},
      {"utf-8 picture of a control code", "\xe2\x99\xaa", ""},
      {"utf-8 surrogate", "\xed\xa0\x80", ""},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_TRUE(FeedAll(decoder, c.bytes).empty());
    // If the input had left a sequence open, it would take the 'k' as its next byte and no key
    // would come out.
    EXPECT_EQ(FeedAll(decoder, "k"), std::vector<std::string>{"k"});
  }
}

// The three inputs share one decoder, so each one also shows that the one before it ended cleanly.
TEST(KeyDecoderTest, SequenceBrokenByAnotherByteDropsOnlyTheSequence) {
  KeyDecoder decoder;
  // A control byte cannot be inside a sequence: it is a key of its own.
  EXPECT_EQ(FeedAll(decoder, "\x1b[1\r"), std::vector<std::string>{"\r"});
  // An Esc inside a sequence starts a new one.
  EXPECT_EQ(FeedAll(decoder, "\x1b[1\x1b[A"),
            std::vector<std::string>{Ext(0x48)});
  // A broken UTF-8 character does not take the next key with it.
  EXPECT_EQ(FeedAll(decoder, "\xc3z"), std::vector<std::string>{"z"});
}

TEST(KeyDecoderTest, LoneEscIsEscOnlyAfterTimeout) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.Feed(0x1b, kStart));
  // Asserted, since the next line dereferences the optional.
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), kStart + KeyDecoder::kEscapeTimeout);
  EXPECT_FALSE(decoder.Flush(kStart + milliseconds(10)));
  // The limit is inclusive: at exactly 50 ms the Esc is already old enough.
  EXPECT_EQ(decoder.Flush(kStart + KeyDecoder::kEscapeTimeout), "\x1b");
  EXPECT_FALSE(decoder.deadline());
  // The Esc was handed out once; however late a second Flush() comes, nothing is left to settle.
  EXPECT_FALSE(decoder.Flush(kStart + milliseconds(500)));
  // A letter after the Esc was settled is only a letter.
  EXPECT_EQ(decoder.Feed('x', kStart + milliseconds(60)), "x");
}

TEST(KeyDecoderTest, FlushSettlesCutShortSequences) {
  const auto late = kStart + milliseconds(100);
  {
    KeyDecoder decoder;
    FeedAll(decoder, "\x1bO");
    EXPECT_EQ(decoder.Flush(late), Ext(0x18)) << "Esc O alone is Alt-O";
  }
  // The 'A' fed afterwards would complete two of these if they were still alive: Esc [ A is Up and
  // Esc [ [ A is F1. The last one is a three-byte UTF-8 character without its final byte.
  for (std::string cut : {"\x1b[", "\x1b[1;5", "\x1b[[", "\xe2\x95"}) {
    KeyDecoder decoder;
    FeedAll(decoder, cut);
    // The message leaves out the first byte, so that no raw Esc reaches the terminal showing the
    // test output.
    EXPECT_FALSE(decoder.Flush(late)) << "leaked part of " << cut.substr(1);
    EXPECT_EQ(FeedAll(decoder, "A", late), std::vector<std::string>{"A"});
  }
}

TEST(KeyDecoderTest, EscEscGivesOneEscAndKeepsTheSecondPending) {
  KeyDecoder decoder;
  // The second Esc proves the first was a key of its own, without a timeout, and then waits in its
  // place; the "[A" below completes it to Up.
  EXPECT_EQ(FeedAll(decoder, "\x1b\x1b"), std::vector<std::string>{"\x1b"});
  EXPECT_EQ(FeedAll(decoder, "[A"), std::vector<std::string>{Ext(0x48)});
}

TEST(KeyDecoderTest, AltWithoutPcCodeGivesThePlainKey) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\x1b\r"), std::vector<std::string>{"\r"});
  EXPECT_EQ(FeedAll(decoder, "\x1b."), std::vector<std::string>{"."});
}

TEST(KeyDecoderTest, SequencesSplitAcrossFeedsAreJoined) {
  // Every way of cutting the input between two reads gives the same keys.
  const std::string input = "a\x1b[21~\x1b[1;5A\xc3\xa9\x1bx\x1b[[C\r\n";
  const std::vector<std::string> expected = {
      "a", Ext(0x44), Ext(0x48), "\x82", Ext(0x2D), Ext(0x3D), "\r"};
  // Both ends are included: cut 0 sends everything late, cut 22 everything early. Cut 21 falls
  // between CR and LF, so the decoder must remember the CR across the two reads.
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    KeyDecoder decoder;
    std::vector<std::string> keys = FeedAll(decoder, input.substr(0, cut));
    // The second part arrives later, but within the Esc timeout.
    for (std::string& k :
         FeedAll(decoder, input.substr(cut), kStart + milliseconds(20))) {
      keys.push_back(k);
    }
    EXPECT_EQ(keys, expected);
  }
}

TEST(KeyDecoderTest, CrLfIsOneEnterButLfLfIsTwo) {
  KeyDecoder decoder;
  // CR LF is the first Enter, the lone LF the second, and each of the two CRs one more: five
  // bytes, four keys.
  EXPECT_EQ(FeedAll(decoder, "\r\n\n\r\r"),
            (std::vector<std::string>{"\r", "\r", "\r", "\r"}));
}

TEST(KeyDecoderTest, AddedSequencesComeBeforeBuiltInOnes) {
  KeyDecoder decoder;
  // Esc [ 11 ~ is F1 in the built-in table and becomes F10 here, while Esc [ 12 ~, which was not
  // added, must still give F2.
  decoder.AddSequence("\x1b[11~", Ext(0x44));
  decoder.AddSequence("\x1b[Y", Ext(0x3B));
  EXPECT_EQ(FeedAll(decoder, "\x1b[11~\x1b[Y\x1b[12~"),
            (std::vector<std::string>{Ext(0x44), Ext(0x3B), Ext(0x3C)}));
}

TEST(KeyDecoderTest, ResetForgetsPendingSequence) {
  KeyDecoder decoder;
  FeedAll(decoder, "\x1b[1");
  decoder.Reset();
  EXPECT_FALSE(decoder.deadline());
  // Without the reset, 'A' would be taken as the final byte of Esc [ 1 A and not as a typed
  // letter.
  EXPECT_EQ(FeedAll(decoder, "A"), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace qorvetta
