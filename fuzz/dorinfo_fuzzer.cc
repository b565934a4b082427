// Fuzzes the DORINFOx.DEF reader. The first byte is the x of the file name
// (the node, when it is a digit); the rest is the file. Its writer then puts
// the record back, and the reader must find the kept fields in what was
// written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  std::string_view input = fuzz::AsText(data, size);
  char node = '1';
  if (!input.empty()) {
    // Any byte a file name can hold; a lower-case letter would not survive
    // the upper-casing of the path, so it stands for its capital.
    const char x = input.front();
    if (x != '\0' && x != '/' && x != '\\') node = x;
    if (node >= 'a' && node <= 'z') node = static_cast<char>(node - 32);
    input.remove_prefix(1);
  }
  const std::string name = std::string("DORINFO") + node + ".DEF";
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write(name, input);
  fuzz::ReadWriteRead(
      {.file_name = name,
       .read = ReadDorinfo,
       .write = WriteDorinfo,
       .in_place = {},
       .kept = {KEPT(FirstName), KEPT(LastName), KEPT(City),
                KEPT(SecurityLevel), KEPT(MinutesLeft), KEPT(ComPortNumber),
                KEPT(BaudRate), KEPT(DropBbsName), KEPT(Color)}});
  return 0;
}
