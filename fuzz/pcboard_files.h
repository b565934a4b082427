// Writes the PCBoard files of one fuzz input into the scratch directory.
#ifndef QORVETTA_FUZZ_PCBOARD_FILES_H_
#define QORVETTA_FUZZ_PCBOARD_FILES_H_

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"

namespace qorvetta::fuzz {

inline constexpr std::string_view kUsersFileName = "USERS";

// PCBOARD.SYS, the users file, and PCBOARD.DAT. Line 29 of PCBOARD.DAT always
// names the users file in the scratch directory, so that no input reaches
// other files; `dat_tail` is PCBOARD.DAT from line 30 on (lines 78 and 90 are
// the ones read).
inline void WritePcboardFiles(std::string_view pcboard_sys,
                              std::string_view users_file,
                              std::string_view dat_tail) {
  const ScratchDir& dir = ScratchDir::Get();
  dir.Write("PCBOARD.SYS", pcboard_sys);
  dir.Write(kUsersFileName, users_file);
  std::string dat;
  for (int line = 1; line < 29; ++line) dat += "\r\n";
  dat += dir.DosPath(kUsersFileName);
  dat += "\r\n";
  dat += dat_tail;
  dir.Write("PCBOARD.DAT", dat);
}

}  // namespace qorvetta::fuzz

#endif  // QORVETTA_FUZZ_PCBOARD_FILES_H_
