/*
 * Checks that log lines and entries convert into each other without loss, that control characters
 * in a name come out visible, and that lines of another shape are refused. The cases that build
 * entries share one fixed moment, so the expected lines can be written out in full.
 */
#include "door/register_log.h"

#include <gtest/gtest.h>

namespace qorvetta {
namespace {

constexpr LocalTime kNoon{2026, 4, 15, 14, 3, 22};

TEST(RegisterLog, LinesSayWhoAndWhenAndReadBackAsWritten) {
  struct Case {
    std::optional<int> node;
    std::string name;
    std::string line;
  } cases[] = {
      {3, "JOHN Q PUBLIC",
       "04-15-2026 14:03:22 node 3 JOHN Q PUBLIC 5551234567"},
      {12, "2 FAST 4U", "04-15-2026 14:03:22 node 12 2 FAST 4U 5551234567"},
      {1, "", "04-15-2026 14:03:22 node 1  5551234567"},
      {1, "TRAILING ", "04-15-2026 14:03:22 node 1 TRAILING  5551234567"},
      {-1, "X", "04-15-2026 14:03:22 node -1 X 5551234567"},
      {std::nullopt, "root", "04-15-2026 14:03:22 sysop root 5551234567"},
  };
  // Writing and reading are each compared with the literal line, so a mistake common to both would
  // still show. The names include an empty one, one that starts with a digit and one that ends in
  // a blank, where the splitting is tightest.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const RegisterLogEntry entry =
        RegisterLogEntryAt(kNoon, c.node, c.name, "5551234567");
    EXPECT_EQ(RegisterLogLine(entry), c.line);
    EXPECT_EQ(ParseRegisterLogLine(c.line), entry);
  }
}

// A drop file's name can drive no terminal and start no line of its own.
TEST(RegisterLog, ControlCharactersInTheNameAreShownAsTheActivityLogShowsThem) {
  const std::string line = RegisterLogLine(RegisterLogEntryAt(
      kNoon, 1, "EVIL\x1b[2J\r\n04-15-2026 00:00:00 node 9 X", "5551234567"));
  EXPECT_EQ(line,
            "04-15-2026 14:03:22 node 1 EVIL^[[2J^M^J04-15-2026 00:00:00 "
            "node 9 X 5551234567");
  // The name holds text that looks like an entry for node 9; read back, it must stay inside the
  // name of the one entry for node 1.
  const auto entry = ParseRegisterLogLine(line);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->node, 1);
  EXPECT_EQ(entry->name, "EVIL^[[2J^M^J04-15-2026 00:00:00 node 9 X");
}

TEST(RegisterLog, LinesOfAnotherShapeAreNoEntries) {
  for (const char* line : {
           "",
           "04-15-2026 14:03:22",
           "04-15-2026 14:03:22 node 3 JOHN 555123456",    // nine digits
           "04-15-2026 14:03:22 node 3 JOHN 555123456x",   // not digits
           "04-15-2026 14:03:22 node 3 JOHN 5551234567 ",  // a blank after
           "04-15-2026 14:03:22 caller JOHN 5551234567",
           "04-15-2026 14:03:22 node JOHN 5551234567",
           "04-15-2026 14:03:22 node 3JOHN 5551234567",
           "04-15-2026 14:03:22 sysopX 5551234567",
           "4-15-2026 14:03:22 node 3 JOHN 5551234567",
           "04/15/2026 14:03:22 node 3 JOHN 5551234567",
       }) {
    EXPECT_FALSE(ParseRegisterLogLine(line)) << line;
  }
}

}  // namespace
}  // namespace qorvetta
