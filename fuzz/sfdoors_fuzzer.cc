// Fuzzes the SFDOORS.DAT reader: the input is the whole file. Its writer then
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
  dir.Write("SFDOORS.DAT", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      {.file_name = "SFDOORS.DAT",
       .read = ReadSfdoors,
       .write = WriteSfdoors,
       .in_place = {},
       .kept = {KEPT(RecordNumber), KEPT(UserName), KEPT(Password),
                KEPT(FirstName), KEPT(BaudRate), KEPT(ComPortNumber),
                KEPT(MinutesLeft), KEPT(SecurityLevel), KEPT(Uploads),
                KEPT(Downloads), KEPT(TimeAllowed), KEPT(ErrorCorrected),
                KEPT(NodeNumber), KEPT(FilesToday), KEPT(HomePhone), KEPT(City),
                KEPT(Ansi), KEPT(Color), KEPT(LogonTime)}});
  return 0;
}
