// Fuzzes the PCBOARD.SYS reader with PCBOARD.DAT and the users file. The
// input is three parts (see SplitParts): PCBOARD.SYS, the users file, and
// PCBOARD.DAT from line 30 on. Its writer then updates the users record and
// PCBOARD.SYS in place, and the reader must find the kept fields in them.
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
       .in_place = {"PCBOARD.SYS", std::string(fuzz::kUsersFileName)},
       .kept = {KEPT(LocalDisplayOn),
                KEPT(PrinterOn),
                KEPT(PageBell),
                KEPT(CallerAlarm),
                KEPT(SysopNextFlag),
                KEPT(Color),
                KEPT(GraphicsMode),
                KEPT(MinutesUsed),
                KEPT(MinutesLeft),
                KEPT(DownloadBytesAllowed),
                KEPT(City),
                KEPT(DataPhone),
                KEPT(HomePhone),
                KEPT(ExpertMode),
                KEPT(DefaultProtocol),
                KEPT(LastScanDate),
                KEPT(SecurityLevel),
                KEPT(TimesOn),
                KEPT(PageLength),
                KEPT(Uploads),
                KEPT(Downloads),
                KEPT(Comment),
                KEPT(ExpirationDate)}});
  return 0;
}
