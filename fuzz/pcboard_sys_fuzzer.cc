// Fuzzes the PCBOARD.SYS reader with PCBOARD.DAT and the users file. The
// input is three parts (see SplitParts): PCBOARD.SYS, the users file, and
// PCBOARD.DAT from line 30 on. Its writer then updates the users record and
// PCBOARD.SYS in place and the reader reads them again.
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pcboard_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  fuzz::ScratchDir::Get().Clear();
  fuzz::WritePcboardFiles(parts[0], parts[1], parts[2]);
  fuzz::ReadWriteRead(
      {.file_name = "PCBOARD.SYS",
       .read = ReadPcboardSys,
       .write = WritePcboardSys,
       .in_place = {"PCBOARD.SYS", std::string(fuzz::kUsersFileName)}});
  return 0;
}
