// Each reader checks a line that every BBS writes in a fixed form before it
// trusts a file: random bytes under a drop file's name are refused with
// "Bad File Mode" at the reader's location, while the checked lines in every
// form a BBS writes them still read.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dropfiles/drop_file_formats.h"
#include "dropfiles/line_file.h"
#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_drop_file_host.h"

namespace qorvetta {
namespace {

TEST(NotADropFileTest, CheckedLinesInEveryFormBbsesWrite) {
  for (const char* port :
       {"COM1:", "COM0:", "com2", "COM15:", "COM0:STDIO", "COM0:SOCKET5",
        "LOCAL", "local", " COM1: ", "C1", ""}) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(IsPortLine(port));
  }
  for (const char* other : {"COMX", "TELNET:", "\x8f\x12\xe4", "COM:"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(IsPortLine(other));
  }
  for (const char* number : {"1", "-1", " 12 ", "0", "3 extra"}) {
    EXPECT_TRUE(IsNumberLine(number)) << number;
  }
  for (const char* other : {"", "-", "x1", "\xff"}) {
    EXPECT_FALSE(IsNumberLine(other)) << other;
  }
}

TEST(NotADropFileTest, RandomBytesAreRefusedAndLeftAsTheyWere) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string noise(4096, '\0');
  for (char& b : noise) {
    // No line ends or Ctrl-Z: the checked line is noise, not an empty line.
    do {
      b = static_cast<char>(byte(random));
    } while (b == '\r' || b == '\n' || b == '\x1a');
  }
  struct Case {
    const char* name;
    DropFileKind kind;
    int location;
  } cases[] = {
      {"DOOR.SYS", DropFileKind::kDoorSys, 30},
      {"DORINFO1.DEF", DropFileKind::kDorinfoDef, 40},
      {"CALLINFO.BBS", DropFileKind::kCallinfoBbs, 20},
      {"SFDOORS.DAT", DropFileKind::kSfdoorsDat, 120},
      {"TRIBBS.SYS", DropFileKind::kTribbsSys, 73},
      {"DOOR32.SYS", DropFileKind::kDoor32Sys, 32},
      {"PCBOARD.SYS", DropFileKind::kPcboardSys, 50},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    // CALLINFO.BBS checks line 29: noise on every line.
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += noise.substr(i * 100, 100) + "\r\n";
    dir.Write(k.name, bytes);
    TestDropFileHost host;
    CallerRecord c;
    c.DropFilePath = dir / k.name;
    const DropFileFormat* format = DropFileFormatOfKind(k.kind);
    ASSERT_NE(format, nullptr);
    try {
      format->read(c, host, [] { return std::nullopt; });
      ADD_FAILURE() << "read as a drop file";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kBadFileMode);
      EXPECT_EQ(f.location(), k.location);
    }
    EXPECT_EQ(dir.Read(k.name), bytes);
  }
}

}  // namespace
}  // namespace qorvetta
