/*
 * Checks which character set a session settles on and what that choice does to the bytes in both
 * directions. The first test runs a table of settings and scripted terminal answers through
 * ChooseCallerCharset, then compares the charset, the exact bytes sent and the time taken. The
 * second sets UTF-8 and passes characters each way.
 */
#include "kit/charset_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/fixtures/connected_session_fixture.h"

namespace qorvetta {
namespace {

using CharsetChoiceTest = ConnectedSession;

constexpr char kProbe[] = "\r\xc2\xa3\x1b[6n";

TEST_F(CharsetChoiceTest, TheSysopsSettingOrTheTerminalsAnswerChooses) {
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    std::string answer;  // from the caller's terminal, 0.2 s after the probe
    CallerCharset charset;
    bool probed;
  };
  // Only the column of the report decides: 24;2 and 7;2 both give UTF-8, while 24;3 gives CP437.
  const Case cases[] = {
      {"unset: CP437", std::nullopt, "", CallerCharset::kCp437, false},
      {"unknown: CP437", "latin1", "", CallerCharset::kCp437, false},
      {"UTF-8", " utf-8 ", "", CallerCharset::kUtf8, false},
      {"UTF8", "UTF8", "", CallerCharset::kUtf8, false},
      {"a UTF-8 terminal moved one column", "auto", "\x1b[24;2R",
       CallerCharset::kUtf8, true},
      {"a PC terminal moved two", "Auto", "\x1b[24;3R", CallerCharset::kCp437,
       true},
      {"keys typed meanwhile are no answer", "AUTO", "12\x1b[A\x1b[7;2R",
       CallerCharset::kUtf8, true},
      {"no answer", "AUTO", "", CallerCharset::kCp437, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart({2026, 12, 22, 10, 0, 0});
    if (c.setting) h->env.Set("LINTEL_CHARSET", *c.setting);
    // Drops what was sent before, so that the comparison below sees the probe and the erase alone.
    line().TakeSent();
    if (!c.answer.empty()) TypeAt(0.2, c.answer);
    const auto start = clock().Monotonic();
    ChooseCallerCharset(s());
    EXPECT_EQ(s().line.com.charset(), c.charset);
    const std::string sent = line().TakeSent();
    if (c.probed) {
      EXPECT_EQ(sent, std::string(kProbe) + "\r\x1b[K");
    } else {
      EXPECT_EQ(sent, "");
    }
    // Silence is waited out for a second, no longer.
    EXPECT_LE(clock().Monotonic() - start, std::chrono::milliseconds(1000));
  }
}

TEST_F(CharsetChoiceTest, Utf8GoesBothWaysAtTheLine) {
  h->env.Set("LINTEL_CHARSET", "UTF-8");
  ChooseCallerCharset(s());
  line().TakeSent();
  s().line.com.ComSendString("\xb0\xfe");
  EXPECT_EQ(line().TakeSent(), "░■");
  line().Type("\xc3\xa9");
  std::string keys;
  for (int i = 0; i < 2; ++i)
    keys += static_cast<char>(s().line.com.ComReceiveByte());
  // The first receive gives 0, the second 0x82, CP437's é. The explicit length is needed because
  // the literal begins with a NUL.
  EXPECT_EQ(keys, std::string("\0\x82", 2));  // one key, é
}

}  // namespace
}  // namespace qorvetta
