// Fuzzes the TRIBBS.SYS reader: the input is the whole file. Its writer then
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
  dir.Write("TRIBBS.SYS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      {.file_name = "TRIBBS.SYS",
       .read = ReadTribbs,
       .write = WriteTribbs,
       .in_place = {},
       .kept = {KEPT(RecordNumber), KEPT(UserName), KEPT(Password),
                KEPT(SecurityLevel), KEPT(ExpertMode), KEPT(Ansi),
                KEPT(MinutesLeft), KEPT(HomePhone), KEPT(City), KEPT(BirthDate),
                KEPT(NodeNumber), KEPT(ComPortNumber), KEPT(BaudRate),
                KEPT(ErrorCorrected), KEPT(DropBbsName), KEPT(SysopName)}});
  return 0;
}
