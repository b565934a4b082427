/*
 * Checks the console messages mostly by round trip: a value is encoded, passed through
 * MessageReader where framing matters, decoded and compared. Screens come from a LocalScreen by
 * way of ImageOf, so the tests cover that conversion too. Malformed payloads are built by hand
 * from valid ones, each spoiled in one respect.
 */
#include "terminal/console_protocol.h"

#include <gtest/gtest.h>

#include "terminal/local_screen.h"

namespace qorvetta {
namespace {

TEST(MessageReaderTest, MessagesSplitAnywhereComeOutWhole) {
  // The explicit length keeps the key text whole, since a plain literal would end at its leading
  // zero byte. The empty message in the middle checks that a zero length is a complete message and
  // not a wait for more.
  const std::string stream =
      EncodeMessage(MessageType::kKey, std::string("\0H", 2)) +
      EncodeMessage(MessageType::kShellInput, "") +
      EncodeMessage(MessageType::kKey, "a");
  MessageReader reader;
  std::vector<Message> got;
  for (char byte : stream) {
    reader.Append(std::string_view(&byte, 1));
    while (auto m = reader.Next()) got.push_back(*m);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, MessageType::kKey);
  EXPECT_EQ(got[0].payload, std::string("\0H", 2));
  EXPECT_EQ(got[1].type, MessageType::kShellInput);
  EXPECT_EQ(got[1].payload, "");
  EXPECT_EQ(got[2].payload, "a");
  EXPECT_FALSE(reader.failed());
}

TEST(MessageReaderTest, LengthBeyondTheLimitBreaksTheStream) {
  MessageReader reader;
  // Keeps only the type byte and writes the length by hand: 65537, sent as 01 00 01 00. No payload
  // follows, so the reader has to fail on the header alone.
  std::string header = EncodeMessage(MessageType::kKey, "").substr(0, 1);
  const uint32_t length = kMaxMessagePayload + 1;
  for (int i = 0; i < 4; ++i)
    header.push_back(static_cast<char>(length >> (8 * i)));
  reader.Append(header);
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.failed());
  // A well-formed message after the failure must not bring the reader back.
  reader.Append(EncodeMessage(MessageType::kKey, "a"));
  EXPECT_FALSE(reader.Next());
}

// A screen with text near the top and bottom, two colours and one bell, so that a lost field or a
// shifted cell shows up in a comparison.
ScreenImage Sample() {
  LocalScreen screen;
  screen.SetColour(14, 4);
  screen.Write("\x1b[24;1HNODE 1");
  screen.SetColour(7, 0);
  screen.Write("\x1b[1;1HHello");
  screen.Bell();
  return ImageOf(screen);
}

TEST(ScreenImageTest, ImageOfTakesCellsCursorVisibilityAndBells) {
  LocalScreen screen;
  screen.Write("\x1b[5;10HAB\a");
  screen.SetCursorVisible(false);
  const ScreenImage image = ImageOf(screen);
  // Escape sequences count from 1 and cells from 0: row 5, column 10 is index 4 * 80 + 9. The two
  // letters move the cursor on to column 12, and the bell does not move it.
  EXPECT_EQ(image.cells[4 * 80 + 9].ch, 'A');
  EXPECT_EQ(image.cells[4 * 80 + 10].ch, 'B');
  EXPECT_EQ(image.cursor_row, 5);
  EXPECT_EQ(image.cursor_column, 12);
  EXPECT_FALSE(image.cursor_visible);
  EXPECT_EQ(image.bells, 1u);
}

TEST(ScreenImageTest, WholeScreenRoundTrips) {
  const ScreenImage sent = Sample();
  MessageReader reader;
  reader.Append(EncodeScreen(sent));
  std::optional<Message> m = reader.Next();
  ASSERT_TRUE(m);
  ScreenImage got;
  ASSERT_TRUE(ApplyScreenMessage(*m, got));
  EXPECT_EQ(got, sent);
}

TEST(ScreenImageTest, ChangesTakeTheOldScreenToTheNew) {
  const ScreenImage before = Sample();
  // Changes at both ends of the screen, close together (one run) and far
  // apart (several), with the cursor and bells moved.
  struct Case {
    const char* name;
    std::vector<int> cells;
  };
  // Cells 100, 102 and 103 form one run of four, as the unchanged 101 is cheaper to send than a
  // new header. Between 100 and 104 lie three unchanged cells, one more than a run bridges. An
  // empty list stands for changing every cell.
  const Case cases[] = {{"first cell", {0}},
                        {"last cell", {1999}},
                        {"gap bridged", {100, 102, 103}},
                        {"gap too wide", {100, 104}},
                        {"everything", {}}};
  for (const Case& c : cases) {
    ScreenImage after = before;
    if (c.cells.empty()) {
      for (Cell& cell : after.cells) cell = Cell{'#', 0x1F};
    }
    for (int i : c.cells) after.cells[i] = Cell{'x', 0x4E};
    after.cursor_row = 23;
    after.cursor_column = 80;
    after.cursor_visible = false;
    after.bells = before.bells + 2;
    const std::string encoded = EncodeChanges(before, after);
    MessageReader reader;
    reader.Append(encoded);
    std::optional<Message> m = reader.Next();
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->type, MessageType::kChanges) << c.name;
    ScreenImage got = before;
    ASSERT_TRUE(ApplyScreenMessage(*m, got)) << c.name;
    EXPECT_EQ(got, after) << c.name;
    if (!c.cells.empty()) {
      // A few changed cells must cost far less than the 4000 bytes of a whole screen.
      EXPECT_LT(encoded.size(), 100u) << c.name;
    }
  }
  EXPECT_EQ(EncodeChanges(before, before), "");
}

TEST(ScreenImageTest, MalformedScreenMessagesLeaveTheImageAlone) {
  const ScreenImage image = Sample();
  // Message holds the payload without its frame, so the five frame bytes are cut off.
  const std::string full = EncodeScreen(image).substr(kMessageHeaderSize);
  // The cursor, visibility and bell count, which both kinds of screen message start with.
  std::string header = full.substr(0, 11);
  std::string bad_row = full;
  bad_row[0] = 26;
  std::string run_past_end = header;
  // All four cell bytes are present, so only the range check can refuse this run: it would end at
  // 2001 of 2000 cells.
  run_past_end += std::string("\xCF\x07\x02\x00", 4) + "ab12";  // 1999 + 2
  // Announces two cells, which need four bytes, but brings only two. The start and count are in
  // range, so the length check has to catch it.
  std::string short_run = header + std::string("\x00\x00\x02\x00", 4) + "ab";
  const struct {
    const char* name;
    Message message;
  } cases[] = {
      {"truncated whole screen", {MessageType::kScreen, full.substr(0, 500)}},
      {"cursor row 26", {MessageType::kScreen, bad_row}},
      {"run past the last cell", {MessageType::kChanges, run_past_end}},
      {"run shorter than its count", {MessageType::kChanges, short_run}},
      {"header only, cut", {MessageType::kChanges, header.substr(0, 5)}},
      {"not a screen message", {MessageType::kKey, full}},
  };
  for (const auto& c : cases) {
    ScreenImage target = image;
    EXPECT_FALSE(ApplyScreenMessage(c.message, target)) << c.name;
    EXPECT_EQ(target, image) << c.name;
  }
}

TEST(HelloTest, CarriesTheStatusRowsAndWhetherSomeoneIsAttached) {
  Hello hello;
  hello.attached = true;
  hello.status_rows = "1 (38400) JOHN";
  MessageReader reader;
  reader.Append(EncodeHello(hello));
  std::optional<Message> m = reader.Next();
  ASSERT_TRUE(m);
  std::optional<Hello> got = DecodeHello(m->payload);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->attached);
  EXPECT_EQ(got->version, kConsoleProtocolVersion);
  // The 14 characters given arrive padded to two full rows.
  EXPECT_EQ(got->status_rows.size(), 160u);
  EXPECT_EQ(got->status_rows.substr(0, 14), "1 (38400) JOHN");
}

TEST(AttachRequestTest, SizesAreClampedAndOnlyPlainTerminalTypesKept) {
  const struct {
    const char* name;
    std::string payload;
    uint16_t rows, columns;
    std::string term;
  } cases[] = {
      {"size and type", EncodeAttach({24, 80, "xterm-256color"}), 24, 80,
       "xterm-256color"},
      {"size only (no type)", EncodeSize(25, 80), 25, 80, ""},
      {"zero size", EncodeSize(0, 0), 1, 1, ""},
      {"absurd size", EncodeSize(65535, 65535), kMaxTerminalSide,
       kMaxTerminalSide, ""},
      {"type with an escape", EncodeSize(24, 80) + "xterm\x1b]0;x\a", 24, 80,
       ""},
      {"type with a blank", EncodeSize(24, 80) + "vt100 x", 24, 80, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<AttachRequest> got = DecodeAttach(c.payload);
    // Bad sizes and types are corrected and not refused: 65535 becomes 1000, 0 becomes 1, and an
    // unsuitable type becomes empty.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rows, c.rows);
    EXPECT_EQ(got->columns, c.columns);
    EXPECT_EQ(got->term, c.term);
  }
  // Three bytes cannot hold the two 16-bit sizes, so here the whole request is refused.
  EXPECT_FALSE(DecodeAttach("abc"));
}

}  // namespace
}  // namespace qorvetta
