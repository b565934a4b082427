// Fuzzes the CALLINFO.BBS reader: the input is the whole file. Its writer then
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
  dir.Write("CALLINFO.BBS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      {.file_name = "CALLINFO.BBS",
       .read = ReadCallinfo,
       .write = WriteCallinfo,
       .in_place = {},
       .kept = {KEPT(UserName), KEPT(City), KEPT(SecurityLevel),
                KEPT(MinutesLeft), KEPT(Password), KEPT(RecordNumber),
                KEPT(MinutesUsed), KEPT(HomePhone), KEPT(TimesOn),
                KEPT(PageLength), KEPT(Uploads), KEPT(Downloads),
                KEPT(NodeNumber), KEPT(ComPortNumber), KEPT(BaudRate)}});
  return 0;
}
