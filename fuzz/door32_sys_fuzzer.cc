// Fuzzes the DOOR32.SYS reader: the input is the whole file. The format is
// not written back. The line a file it accepts names must be one the door
// can open: a serial port 1 to 15, a socket descriptor above 0, standard
// I/O, or none (local).
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"
#include "tests/fakes/test_drop_file_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write("DOOR32.SYS", fuzz::AsText(data, size));
  TestDropFileHost host;
  CallerRecord c = fuzz::StartRecord("DOOR32.SYS");
  if (!fuzz::Accepted([&] { ReadDoor32Sys(c, host); }, "read")) return 0;
  FUZZ_CHECK(c.Line != LineKind::kSocket || c.LineSocket > 0);
  FUZZ_CHECK(c.Line == LineKind::kSocket || c.LineSocket == -1);
  FUZZ_CHECK(c.Line != LineKind::kPort || c.LocalMode ||
             (c.ComPortNumber >= 1 && c.ComPortNumber <= 15));
  return 0;
}
