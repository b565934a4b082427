#include "door/json_text.h"

#include <gtest/gtest.h>

namespace qorvetta {
namespace {

TEST(JsonText, EveryByteComesOutAsValidEscapedUtf8) {
  struct Case {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"JOHN Q PUBLIC", "\"JOHN Q PUBLIC\""},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\r\nb\tc", R"("a\r\nb\tc")"},
      {std::string("\x00\x1b[2J\x7f", 6), R"("\u0000\u001b[2J\u007f")"},
      // UTF-8 is kept; its C1 controls and the JavaScript line ends are not.
      {"Ren\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e",
       "\"Ren\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e\""},
      {"\xc2\x85\xe2\x80\xa8", R"("\u0085\u2028")"},
      // Any other byte is the CP437 character a PC shows for it.
      {"Ren\x82", "\"Ren\xc3\xa9\""},
      {"\x9b\xff", "\"\xc2\xa2\xc2\xa0\""},
      // Overlong forms, surrogates and cut sequences are no UTF-8.
      {"\xc0\xaf", "\"\xe2\x94\x94\xc2\xbb\""},
      {"\xed\xa0\x80", "\"\xcf\x86\xc3\xa1\xc3\x87\""},
      {"\xe2\x82", "\"\xce\x93\xc3\xa9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.bytes), c.json);
  }
}

}  // namespace
}  // namespace qorvetta
