// DOOR.SYS line 1 as Linux BBSes write it for native doors.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dropfiles/drop_files.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// The sample DOOR.SYS, its line 1 as given, on a Linux BBS's folders.
Lines DoorSys(std::string line1) {
  return WithLines(kDoorSys52, {{1, std::move(line1)},
                                {2, "38400"},
                                {33, "/SBBS/"},
                                {34, "/SBBS/GEN/"}});
}

class DoorSysLineMarkerTest : public TextDropFileTest {};

TEST_F(DoorSysLineMarkerTest, MarkersChooseTheLineWithoutLocalMode) {
  struct Case {
    std::string line1;
    LineKind line;
    Int socket, port;
    bool local;
    std::string baud;
  };
  // A marker matches in either case and gets port 1, which keeps it out of local mode; descriptor
  // 0 is valid. The rejected texts each break one rule: no digits, a minus sign, a trailing
  // letter, more than the nine digits that std::stoi can hold in an int, and extra text after
  // STDIO. They are then read as port 0.
  const Case cases[] = {
      {"COM0:STDIO", LineKind::kStdio, -1, 1, false, "38400"},
      {"com0:stdio", LineKind::kStdio, -1, 1, false, "38400"},
      {"COM0:SOCKET5", LineKind::kSocket, 5, 1, false, "38400"},
      {"COM0:SOCKET0", LineKind::kSocket, 0, 1, false, "38400"},
      {"COM2:", LineKind::kPort, -1, 2, false, "38400"},
      // Not markers: a port of 0, so local mode as ever.
      {"COM0:", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"COM0:SOCKET", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"COM0:SOCKET-3", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"COM0:SOCKET5X", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"COM0:SOCKET99999999999", LineKind::kPort, -1, 0, true, "LOCAL"},
      {"COM0:STDIOX", LineKind::kPort, -1, 0, true, "LOCAL"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line1);
    c_ = CallerRecord{};
    Place("DOOR.SYS", DoorSys(k.line1), "\n");
    ReadDoorSys(c_, host_);
    EXPECT_EQ(c_.Line, k.line);
    EXPECT_EQ(c_.LineSocket, k.socket);
    EXPECT_EQ(c_.ComPortNumber, k.port);
    EXPECT_EQ(c_.LocalMode, k.local);
    EXPECT_EQ(c_.BaudRate, k.baud);
  }
}

TEST_F(DoorSysLineMarkerTest, LineOneIsWrittenBackAsRead) {
  for (const std::string line1 : {"COM0:STDIO", "com0:socket12"}) {
    SCOPED_TRACE(line1);
    Place("DOOR.SYS", DoorSys(line1), "\n");
    ReadDoorSys(c_, host_);
    WriteDoorSys(c_, host_);
    const Lines written = Written("DOOR.SYS", "\n");
    // Stops the test before the indexing below if the file came back with too few lines.
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[0], line1);
    EXPECT_EQ(written[1], "38400");
  }
}

}  // namespace
}  // namespace qorvetta
