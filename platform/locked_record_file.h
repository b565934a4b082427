// A file of fixed-length records that several processes share and change
// only while holding an exclusive lock on the whole of it (the register of
// used numbers). A writer opens it for reading and writing, created empty
// when missing, and takes the exclusive lock; a reader opens it for reading
// and takes a shared lock, so that it never sees a change half made. The
// lock is only ever tried, never waited for here: the caller decides how
// long another holder may keep it and what to watch meanwhile. Closing the
// file drops the lock (as does closing any other descriptor this process
// holds on the same file). Paths are POSIX paths, already resolved. Failures
// are Faults.
#ifndef QORVETTA_PLATFORM_LOCKED_RECORD_FILE_H_
#define QORVETTA_PLATFORM_LOCKED_RECORD_FILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace qorvetta {

class LockedRecordFile {
 public:
  enum class Access {
    kWrite,  // read and write, created when missing; the exclusive lock
    kRead,   // read only, never created; the shared lock
  };

  // Opens the file as a regular file reached without a link, never waiting
  // in open(). Throws Fault when it cannot be opened or created (53 for a
  // missing file read, 75 for a link or what is not a regular file).
  LockedRecordFile(const std::string& path, int record_length,
                   Access access = Access::kWrite);
  // What the constructor would do with `path`, found without creating or
  // changing it (ProbeOpenRegularFile): nothing, or the Fault it would throw.
  static std::optional<Fault> Probe(const std::string& path,
                                    Access access = Access::kWrite);
  ~LockedRecordFile();
  LockedRecordFile(const LockedRecordFile&) = delete;
  LockedRecordFile& operator=(const LockedRecordFile&) = delete;

  // Takes the lock on the whole file, however far it grows, unless another
  // process holds a lock on it that this one would conflict with: then false
  // at once.
  bool TryLock();

  // The number of whole records; a shorter piece at the end is not one.
  int64_t Records() const;
  // The file's length in bytes.
  int64_t Size() const;

  // Hands records 1 to `count` to `visit` in runs of whole records, in order,
  // and stops at the first run for which `visit` returns true (then true).
  // The runs are read through a small page-aligned buffer at page-aligned
  // offsets, which the kernel copies fastest. Throws Fault (62) when the file
  // ends before record `count`.
  bool FindInRecords(int64_t count,
                     const std::function<bool(std::string_view)>& visit);

  // The bytes after the last whole record: a piece shorter than a record,
  // empty when the file ends with a whole one. Throws Fault.
  std::string Tail();

  // Writes `bytes` (one record's length) as record `number`, counted from 1.
  // Throws Fault (61 on a full disk).
  void WriteRecord(int64_t number, std::string_view bytes);

  // Cuts the file to its first `count` records. Throws Fault.
  void Truncate(int64_t count);

  const std::string& path() const { return path_; }

 private:
  struct AlignedFree {
    void operator()(char* p) const;
  };

  std::string path_;
  int64_t record_length_;
  Access access_;
  int fd_ = -1;
  std::unique_ptr<char, AlignedFree> buffer_;
};

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_LOCKED_RECORD_FILE_H_
