// Fuzzes the USERINFO.DAT reader: the input is the whole file. Its writer then
// puts the record back and the reader reads what was written.
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write("USERINFO.DAT", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      {.file_name = "USERINFO.DAT",
       .read = ReadUserinfo,
       .write = WriteUserinfo,
       .in_place = {},
       .kept = {KEPT(UserName), KEPT(BaudRate), KEPT(AnsiCapable),
                KEPT(ErrorCorrected), KEPT(MinutesLeft), KEPT(Alias),
                KEPT(LastScanDate), KEPT(LogonTime)}});
  return 0;
}
