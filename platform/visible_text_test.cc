#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qorvetta {
namespace {

TEST(VisibleTextTest, ControlCharactersBecomeVisibleAndLettersStay) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"JOHN Q PUBLIC", "JOHN Q PUBLIC"},
      {"EVIL\x1b]0;pwned\x07NAME", "EVIL^[]0;pwned^GNAME"},
      {"TWO\r\nLINES", "TWO^M^JLINES"},
      {std::string_view("NUL\0DEL\x7f", 8), "NUL^@DEL^?"},
      {"CSI\x9b"
       "2J",
       "CSIM-^[2J"},  // a lone C1 byte
      {"CSI\xc2\x9b"
       "2J",
       "CSIM-^[2J"},  // the same in UTF-8
      {"J\xc3\xbcrgen \xc3\x84rger", "J\xc3\xbcrgen \xc3\x84rger"},  // UTF-8
      {"J\x81rgen \xe1", "JM-^Argen \xe1"},  // CP437: 0x81 is a C1 byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VisibleText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace qorvetta
