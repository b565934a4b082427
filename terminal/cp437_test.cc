/*
 * Checks the code page 437 conversions in both directions: chosen glyphs against their UTF-8 text,
 * then every code but 0 through Unicode and back, then the UTF-8 encoder by itself.
 */
#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace qorvetta {
namespace {

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    uint8_t code;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x07, "•"}, {0x0D, "♪"},
      {0x10, "►"}, {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"},
      {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"},
      {0x80, "Ç"}, {0x9E, "₧"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xB3, "│"},
      {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD9, "┘"}, {0xDB, "█"},
      {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFB, "√"}, {0xFC, "ⁿ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
  }
}

// Every code but 0 (a blank, as 32 is) has a glyph of its own, and the
// reverse look-up finds it again.
TEST(Cp437Test, EveryCodeRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(cp).second) << "glyph used twice";
    EXPECT_EQ(UnicodeToCp437(cp), code);
  }
  // Codes 0 and 32 both show a blank; the reverse look-up must settle on 32.
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC'));  // the euro sign came later
  // U+0080 is a control character in Unicode, while code 0x80 is Ç, so a high code point must not
  // simply pass through as a code.
  EXPECT_FALSE(UnicodeToCp437(U'\x80'));
}

TEST(Cp437Test, Utf8EncodesEveryLength) {
  std::string out;
  // One code point for each UTF-8 length, from one byte to four.
  for (char32_t cp : {U'\x41', U'\u00E9', U'\u2554', U'\U0001F600'}) {
    AppendUtf8(cp, out);
  }
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace qorvetta
