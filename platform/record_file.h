// Files of fixed-length records (the PCBoard users file, PCBOARD.SYS,
// USERS.SYS), opened deny-none as DOS's random-access files are, and written
// in place: a record goes out in one write at its own offset, the file is
// never truncated, and the bytes around the record stay as they were. Paths
// are POSIX paths, already resolved; they are followed only through trusted
// links (FollowTrustedLinks) to a regular file. Failures are Faults.
#ifndef QORVETTA_PLATFORM_RECORD_FILE_H_
#define QORVETTA_PLATFORM_RECORD_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/regular_file.h"

namespace qorvetta {

// Record `number` (counted from 1) of `length` bytes, or nothing when the file
// does not hold the whole record (including a number below 1). The file read
// goes into `read_from` when given. Throws Fault when the file cannot be
// opened or read.
std::optional<std::string> ReadRecord(const std::string& path, int64_t length,
                                      int64_t number,
                                      FileIdentity* read_from = nullptr);

// The first `most` bytes of the file, or all of it when it is shorter. The
// file read goes into `read_from` when given. Throws Fault when the file
// cannot be opened or read.
std::string ReadFileStart(const std::string& path, int64_t most,
                          FileIdentity* read_from = nullptr);

// An existing file opened for writing records in place. The file is neither
// created nor truncated.
class RecordWriter {
 public:
  // Opens the file at `path`, which must be the file `read_from` (else
  // Fault 70, and nothing is opened). Throws Fault.
  RecordWriter(const std::string& path, const FileIdentity& read_from);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // The file's current size in bytes.
  int64_t Size() const;
  // Writes `bytes` as record `number` (counted from 1) of `bytes.size()`
  // bytes. Throws Fault (61 on a full disk).
  void WriteRecord(int64_t number, std::string_view bytes);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_RECORD_FILE_H_
