// The register of used numbers, QORUSED.DAT: fixed 15-byte records (ten digits
// and five blanks), no header, shared by every node. A number found there is
// refused; a new one is appended. The look-up and the append run under an
// exclusive record lock, so two nodes never write the same record slot.
#ifndef QORVETTA_DOOR_USED_REGISTER_H_
#define QORVETTA_DOOR_USED_REGISTER_H_

#include <cstdint>
#include <string>

namespace qorvetta {

inline constexpr int kRegisterRecordSize = 15;

enum class RegisterResult { kAdded, kPreviouslyUsed };

// Looks `entered` up in the register at the POSIX path `path` (created empty
// when missing) and appends it as record n + 1 when no record matches. A
// trailing piece shorter than a record is ignored and then overwritten.
// Throws Fault when the file cannot be opened, read or written.
RegisterResult RegisterNumber(const std::string& path,
                              const std::string& entered);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_USED_REGISTER_H_
