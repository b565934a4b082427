// The register of used numbers, QORUSED.DAT: fixed 15-byte records (ten digits
// and five blanks), no header, shared by every node. A number found there is
// refused; a new one is appended. The look-up and the append run under an
// exclusive lock on the file, so two nodes never write the same record slot.
#ifndef QORVETTA_DOOR_USED_REGISTER_H_
#define QORVETTA_DOOR_USED_REGISTER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace qorvetta {

class LockedRecordFile;

inline constexpr int kRegisterRecordSize = 15;

// How long another process may keep the register locked before the door
// (or the sysop's tool) gives up: far longer than any node's look-up and
// append (milliseconds even for millions of records, and a queue of nodes
// behind it), short enough that a caller left waiting at "One Moment
// Please" is not held for long.
inline constexpr std::chrono::milliseconds kRegisterLockLimit{10000};

// kBusy: another process kept the register locked until the wait gave up;
// nothing was looked up or added.
enum class RegisterResult { kAdded, kPreviouslyUsed, kBusy };

// Called each time the register's lock is found held by another process: it
// waits a moment and returns true to try again, or false to give up. It may
// end the door instead (the caller hung up meanwhile).
using RegisterLockWait = std::function<bool()>;

// The wait of the door and of the sysop's tool: pauses that grow from a
// millisecond to a tenth of a second, each waited by `pause`, until `limit`
// has passed on `clock` since the wait was made.
RegisterLockWait GrowingPauses(
    Clock& clock, std::chrono::milliseconds limit,
    std::function<void(std::chrono::milliseconds)> pause);

// Takes the lock of the register open as `file`, waiting with `wait` while
// another process holds it, as the door and the sysop's tool both take it.
// False when the wait gave up.
bool LockRegister(LockedRecordFile& file, const RegisterLockWait& wait);

// Called with the number of the record just appended, while the lock is
// still held: what it writes elsewhere (the line of QORUSED.LOG) is then in
// the order of the records.
using RegisterAdded = std::function<void(int64_t record)>;

// True when the 15-byte `record` matches `entered`: the record with its
// trailing blanks removed is exactly the entry.
bool RecordMatches(std::string_view record, std::string_view entered);

// Looks `entered` up in the register at the POSIX path `path` (created empty
// when missing) and appends it as record n + 1 when no record matches. A
// trailing piece shorter than a record is ignored and then overwritten.
// Throws Fault when the file cannot be opened, read or written (or what
// `added` throws, the record then written).
RegisterResult RegisterNumber(const std::string& path,
                              const std::string& entered,
                              const RegisterLockWait& wait,
                              const RegisterAdded& added = nullptr);

// What UnregisterNumber did.
struct Unregistered {
  bool locked = false;  // false: the lock could not be had; nothing changed
  std::vector<int64_t> blanked;  // the records blanked, in order
  int64_t cut_off = 0;           // the last record, cut off; 0 for none
  bool removed() const { return cut_off != 0 || !blanked.empty(); }
};

// Takes `entered` out of the register: after a run that used it for nothing
// (Upgrade.bat could not be started), and for the sysop. Every record that
// matches it is blanked, in one write each, which no entry matches; the last
// record is cut off instead (as the door's own is, unless another node
// appended since). Records never move, so a node that has the lock next
// finds every other record where it was. Throws Fault.
Unregistered UnregisterNumber(const std::string& path,
                              const std::string& entered,
                              const RegisterLockWait& wait);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_USED_REGISTER_H_
