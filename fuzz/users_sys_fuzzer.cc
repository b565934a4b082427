// Fuzzes the USERS.SYS reader with the PCBOARD.SYS, PCBOARD.DAT and users
// file beside it. The input is four parts (see SplitParts): USERS.SYS,
// PCBOARD.SYS, the users file, and PCBOARD.DAT from line 30 on. Its writer
// then updates all three binary files in place, and the reader must find the
// kept fields in them.
#include <cstddef>
#include <cstdint>

#include "dropfiles/drop_files.h"
#include "fuzz/drop_file_fuzz.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pcboard_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 4);
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  dir.Write("USERS.SYS", parts[0]);
  fuzz::WritePcboardFiles(parts[1], parts[2], parts[3]);
  fuzz::ReadWriteRead(
      {.file_name = "USERS.SYS",
       .read = ReadUsersSys,
       .write = WriteUsersSys,
       .in_place = {"USERS.SYS", "PCBOARD.SYS",
                    std::string(fuzz::kUsersFileName)},
       .kept = {
           KEPT(UserName),           KEPT(City),          KEPT(Password),
           KEPT(DataPhone),          KEPT(HomePhone),     KEPT(ExpertMode),
           KEPT(DefaultProtocol),    KEPT(SecurityLevel), KEPT(TimesOn),
           KEPT(PageLength),         KEPT(Uploads),       KEPT(Downloads),
           KEPT(DailyDownloadBytes), KEPT(Comment),       KEPT(MessagesRead),
           KEPT(MessagesLeft),       KEPT(Alias),         KEPT(ElapsedToday),
           KEPT(LocalDisplayOn),     KEPT(PrinterOn),     KEPT(PageBell),
           KEPT(CallerAlarm),        KEPT(SysopNextFlag), KEPT(Color),
           KEPT(MinutesLeft)}});
  return 0;
}
