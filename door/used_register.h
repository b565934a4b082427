// The register of used numbers, QORUSED.DAT: fixed 15-byte records (ten digits
// and five blanks), no header, shared by every node. A number found there is
// refused; a new one is appended. The look-up and the append run under an
// exclusive lock on the file, so two nodes never write the same record slot.
#ifndef QORVETTA_DOOR_USED_REGISTER_H_
#define QORVETTA_DOOR_USED_REGISTER_H_

#include <functional>
#include <string>

namespace qorvetta {

inline constexpr int kRegisterRecordSize = 15;

// kBusy: another process kept the register locked until the wait gave up;
// nothing was looked up or added.
enum class RegisterResult { kAdded, kPreviouslyUsed, kBusy };

// Called each time the register's lock is found held by another process: it
// waits a moment and returns true to try again, or false to give up. It may
// end the door instead (the caller hung up meanwhile).
using RegisterLockWait = std::function<bool()>;

// Looks `entered` up in the register at the POSIX path `path` (created empty
// when missing) and appends it as record n + 1 when no record matches. A
// trailing piece shorter than a record is ignored and then overwritten.
// Throws Fault when the file cannot be opened, read or written.
RegisterResult RegisterNumber(const std::string& path,
                              const std::string& entered,
                              const RegisterLockWait& wait);

// Takes `entered` back out of the register after a run that used it for
// nothing (Upgrade.bat could not be started): its record is cut off when it
// is the last one, as it is unless another node appended since, and
// otherwise blanked, which no entry matches. Returns false when the lock
// could not be had (nothing changed). Throws Fault.
bool UnregisterNumber(const std::string& path, const std::string& entered,
                      const RegisterLockWait& wait);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_USED_REGISTER_H_
