/*
 * Terminal input goes byte by byte through a CallerInput, and the keys that come out are compared
 * with the expected ones. Tables of cases cover escape sequences and UTF-8; cursor reports are
 * checked apart, since they are fetched with TakeCursorReport. The last test takes the other
 * direction, text encoded for the caller.
 */
#include "serial/caller_input.h"

#include <gtest/gtest.h>

#include <string>

#include "serial/caller_charset.h"

namespace qorvetta {
namespace {

// The keys `bytes` give, fed one at a time.
std::string Keys(CallerInput& input, const std::string& bytes) {
  std::string keys;
  for (char c : bytes) {
    if (auto key = input.Feed(static_cast<uint8_t>(c)))
      keys += static_cast<char>(*key);
  }
  return keys;
}

// The keys a caller's bytes give.
struct KeysCase {
  const char* name;
  std::string bytes;
  std::string keys;
};

TEST(CallerInputTest, TerminalSequencesNeverBecomeKeys) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1b2" would
  // be one escape, not ESC and "2".
  const KeysCase cases[] = {
      {"arrows", "1\x1b[A2\x1b[D3\x1bOB4", "1234"},
      {"F1 to F4 and F5 and up", "\x1bOP\x1bOS\x1b[15~\x1b[24~5", "5"},
      {"keys with modifiers", "\x1b[1;5C\x1b[3;2~\x1bO2P6", "6"},
      {"the Linux console's F1", "\x1b[[A7", "7"},
      {"Alt and an arrow", "\x1b\x1b[A8", "8"},
      {"a cursor report", "\x1b[12;40R9", "9"},
      {"bracketed paste keeps the text", "\x1b[200~555\x1b[201~", "555"},
      {"a lone Esc lets the next key stand",
       "1\x1b"
       "2",
       "12"},
      {"Enter inside a sequence still acts", "\x1b[1\r", "\r"},
      {"a sequence past 32 bytes ends", "\x1b[" + std::string(32, '1') + "23",
       "23"},
      {"high bytes in CP437", "\x1b[A\xb0\xfe", "\xb0\xfe"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInput input;
    EXPECT_EQ(Keys(input, c.bytes), c.keys);
  }
}

TEST(CallerInputTest, KeepsTheLastCursorReportOnce) {
  CallerInput input;
  // The good report comes first, so getting {3, 7} back also shows that the two later sequences
  // did not overwrite it.
  Keys(input, "\x1b[3;7R\x1b[?5;9R\x1b[5R");  // private and short ones ignored
  EXPECT_EQ(input.TakeCursorReport(), (CursorReport{3, 7}));
  EXPECT_EQ(input.TakeCursorReport(), std::nullopt);
  // Without the Reset the "R" would complete a report of row 24, column 2.
  Keys(input, "\x1b[24;2");
  input.Reset();  // purged half-way: the rest is no report
  Keys(input, "R");
  EXPECT_EQ(input.TakeCursorReport(), std::nullopt);
}

TEST(CallerInputTest, Utf8CharactersBecomeTheirPcCodes) {
  // U+2190 is the PC's picture of code 0x1B, so passing it on would type an ESC. The overlong C0
  // AF decodes to 0x2F, "/", which is below 0x80, the smallest value two bytes may carry.
  const KeysCase cases[] = {
      {"ASCII", "5551234567\r", "5551234567\r"},
      {"e acute and a shade", "\xc3\xa9\xe2\x96\x91", "\x82\xb0"},
      {"the glyph of a control code is no key",
       "1\xe2\x86\x90"
       "2",
       "12"},
      {"no such PC character",
       "\xf0\x9f\x98\x80"
       "3",
       "3"},
      {"an overlong slash",
       "\xc0\xaf"
       "4",
       "4"},
      {"a broken character leaves the next byte",
       "\xc3"
       "A",
       "A"},
      {"an Esc inside a character", "\xe2\x96\x1b[A5", "5"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallerInput input;
    input.set_charset(CallerCharset::kUtf8);
    EXPECT_EQ(Keys(input, c.bytes), c.keys);
  }
}

TEST(CallerCharsetTest, Utf8SendsGlyphsAndKeepsTheControlsTerminalsActOn) {
  // 0x03, 0x0E and 0x7F are not among the controls kept, so they come out as glyphs.
  const std::string text =
      "\x1b[1;37;44m\xc9\xcd\xbb \xb0\xfe\x03\x0e\x7f\r\n\a\b\t\f";
  EXPECT_EQ(EncodeForCaller(text, CallerCharset::kCp437), text);
  EXPECT_EQ(EncodeForCaller(text, CallerCharset::kUtf8),
            "\x1b[1;37;44m╔═╗ ░■♥♫⌂\r\n\a\b\t\f");
}

}  // namespace
}  // namespace qorvetta
