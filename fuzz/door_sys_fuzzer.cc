// Fuzzes the DOOR.SYS reader: the input is the whole file. Its writer then puts
// the record back, and the reader must find the kept fields in what was
// written.
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write("DOOR.SYS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      {.file_name = "DOOR.SYS",
       .read = ReadDoorSys,
       .write = WriteDoorSys,
       .in_place = {},
       .kept = {KEPT(UserName), KEPT(City), KEPT(HomePhone), KEPT(DataPhone),
                KEPT(Password), KEPT(SecurityLevel), KEPT(TimesOn),
                KEPT(MinutesLeft), KEPT(NodeNumber), KEPT(ComPortNumber),
                KEPT(BaudRate), KEPT(Color)}});
  return 0;
}
