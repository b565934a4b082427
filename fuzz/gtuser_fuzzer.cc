// Fuzzes the GTUSER.BBS reader: the input is the whole file. The format is
// not written back.
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write("GTUSER.BBS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead({.file_name = "GTUSER.BBS",
                       .read = ReadGtuser,
                       .write = nullptr,
                       .in_place = {},
                       .kept = {}});
  return 0;
}
