// Test support for PCBoard's binary files: records built from tables of
// (offset, bytes) laid over a filler pattern, and a BBS directory C:\PCB
// (on disk as "pcb", reached through LINTEL_DRIVE_C) holding PCBOARD.SYS,
// PCBOARD.DAT and the users file.
#ifndef QORVETTA_DROPFILES_PCBOARD_TEST_FIXTURE_H_
#define QORVETTA_DROPFILES_PCBOARD_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fakes/test_drop_file_host.h"

namespace qorvetta {

struct Patch {
  size_t offset;
  std::string bytes;
};
using Patches = std::vector<Patch>;

inline std::string Int16(int value) {
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string Int32(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  return Int16(static_cast<int>(u & 0xFFFF)) + Int16(static_cast<int>(u >> 16));
}
inline std::string Byte(int value) {
  return std::string(1, static_cast<char>(value));
}
inline std::string Pad(std::string_view text, size_t width, char fill = ' ') {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

// `record` with `patches` laid over it.
inline std::string Patched(std::string record, const Patches& patches) {
  for (const Patch& p : patches) {
    EXPECT_LE(p.offset + p.bytes.size(), record.size()) << p.offset;
    record.replace(p.offset, p.bytes.size(), p.bytes);
  }
  return record;
}

// `size` bytes of a pattern that no field of the tables uses, so that a byte
// the door should leave alone shows if it is touched, with `patches` over it.
// Another `seed` gives another pattern, so that records tell apart.
inline std::string Record(size_t size, const Patches& patches, int seed = 0) {
  std::string r(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    r[i] = static_cast<char>(0x80 + (i * 7 + static_cast<size_t>(seed)) % 0x7F);
  }
  return Patched(r, patches);
}

// PCBOARD.SYS of a caller at record 2, as the PCBOARD.SYS kind reads it.
inline Patches PcboardSysFields() {
  return {
      {0, "-1"},
      {2, " 0"},
      {4, "0 "},
      {6, "-1"},
      {8, " "},
      {9, "-1"},
      {11, "Y"},
      {13, "38400"},
      {18, "14400"},
      {23, Int16(2)},
      {25, Pad("JOHN", 15)},
      {40, Pad("SECRET", 12)},
      {52, Int16(600)},
      {54, Int16(5)},
      {56, "10:00"},
      {61, Int16(60)},
      {63, Int16(100)},
      {65, Byte(3)},
      {80, "  AB"},
      {84, Pad("JOHN DOE", 25)},
      {109, Int16(45)},
      {111, Byte(3)},
      {125, "2"},
  };
}

// The caller's users-file record.
inline Patches UsersRecordFields() {
  return {
      {25, Pad("SPRINGFIELD", 24)},
      {61, Pad("555-111-2222", 13)},
      {74, Pad("555-333-4444", 13)},
      {87, "951224"},
      {98, "Y"},
      {99, "Z"},
      {101, "951201"},
      {107, Byte(50)},
      {108, Int16(12)},
      {110, Byte(23)},
      {111, Int16(7)},
      {113, Int16(9)},
      {123, Pad(" A COMMENT", 30)},
      {185, "960101"},
  };
}

// A users file of `count` records: the caller's at `caller` (from 1), the
// others another caller's.
inline std::string UsersFile(int count, int caller, const std::string& record) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    file +=
        i == caller
            ? record
            : Record(400, {{25, Pad("OTHER CALLER " + std::to_string(i), 24)}});
  }
  return file;
}

// PCBOARD.DAT: 120 lines, line 29 the users file, 78 and 90 as given.
inline std::string PcbDat(const std::string& line78 = "0",
                          const std::string& line90 = "-1",
                          const std::string& users = "C:\\PCB\\USERS") {
  std::string bytes;
  for (int i = 1; i <= 120; ++i) {
    std::string line = "value " + std::to_string(i);
    if (i == 29) line = users;
    if (i == 78) line = line78;
    if (i == 90) line = line90;
    bytes += line + "\r\n";
  }
  return bytes;
}

class PcboardFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { host.environment.Set("LINTEL_DRIVE_C", dir.path()); }

  void WriteBbs(const std::string& pcboard_sys, const std::string& users_file,
                const std::string& pcb_dat = PcbDat()) {
    dir.Write("pcb/PCBOARD.SYS", pcboard_sys);
    dir.Write("pcb/Users", users_file);
    dir.Write("pcb/PCBOARD.DAT", pcb_dat);
  }

  // Runs `step` and returns the Fault's error number (0 when none).
  template <typename Step>
  int FaultOf(Step step) {
    try {
      step();
    } catch (const Fault& f) {
      return f.error_number();
    }
    return 0;
  }

  TempDir dir;
  TestDropFileHost host;
  CallerRecord c;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_PCBOARD_TEST_FIXTURE_H_
