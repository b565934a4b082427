#include "door/used_register.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fault.h"
#include "platform/regular_file.h"

namespace qorvetta {

namespace {

// Closes the descriptor (and so drops its record locks) on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void LockWholeFile(int fd, const std::string& path) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however far it grows
  while (fcntl(fd, F_SETLKW, &lock) != 0) {
    if (errno != EINTR) ThrowErrno(errno, path);
  }
}

// A record with its trailing blanks removed equals `entered`.
bool RecordMatches(const char* record, const std::string& entered) {
  size_t n = kRegisterRecordSize;
  while (n > 0 && record[n - 1] == ' ') --n;
  return n == entered.size() && entered.compare(0, n, record, n) == 0;
}

// For an entry without trailing blanks that fits a record, a record matches
// exactly when it is the entry padded with blanks: one fixed-size compare.
bool PaddedFormIsExact(const std::string& entered) {
  return entered.size() <= kRegisterRecordSize &&
         (entered.empty() || entered.back() != ' ');
}

// Reads the first `records` records in large chunks; true on a match.
bool Contains(int fd, int64_t records, const std::string& entered,
              const std::string& path) {
  constexpr int64_t kRecordsPerChunk = 1 << 16;  // about 1 MB a read
  const bool padded_is_exact = PaddedFormIsExact(entered);
  char padded[kRegisterRecordSize];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, entered.data(), std::min(entered.size(), sizeof padded));
  std::vector<char> chunk(kRecordsPerChunk * kRegisterRecordSize);
  int64_t done = 0;
  while (done < records) {
    const int64_t want = std::min(kRecordsPerChunk, records - done);
    const size_t bytes = static_cast<size_t>(want) * kRegisterRecordSize;
    size_t got = 0;
    while (got < bytes) {
      ssize_t n = pread(fd, chunk.data() + got, bytes - got,
                        static_cast<off_t>(done * kRegisterRecordSize + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno(errno, path);
      if (n == 0) throw Fault(kInputPastEnd, path);
      got += static_cast<size_t>(n);
    }
    const char* record = chunk.data();
    const char* const end = record + want * kRegisterRecordSize;
    if (padded_is_exact) {
      // The first eight bytes as one word settle almost every record.
      uint64_t head = 0;
      std::memcpy(&head, padded, sizeof head);
      for (; record < end; record += kRegisterRecordSize) {
        uint64_t word;
        std::memcpy(&word, record, sizeof word);
        if (word == head &&
            std::memcmp(record, padded, kRegisterRecordSize) == 0) {
          return true;
        }
      }
    } else {
      for (; record < end; record += kRegisterRecordSize) {
        if (RecordMatches(record, entered)) return true;
      }
    }
    done += want;
  }
  return false;
}

}  // namespace

RegisterResult RegisterNumber(const std::string& path,
                              const std::string& entered) {
  FileHandle file(OpenRegularFile(path, O_RDWR | O_CREAT, 0644));
  LockWholeFile(file.get(), path);

  struct stat st {};
  if (fstat(file.get(), &st) != 0) ThrowErrno(errno, path);
  const int64_t records = st.st_size / kRegisterRecordSize;
  if (Contains(file.get(), records, entered, path)) {
    return RegisterResult::kPreviouslyUsed;
  }

  std::string record = entered;
  record.resize(kRegisterRecordSize, ' ');
  const off_t at = static_cast<off_t>(records * kRegisterRecordSize);
  size_t written = 0;
  while (written < record.size()) {
    ssize_t n =
        pwrite(file.get(), record.data() + written, record.size() - written,
               at + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    written += static_cast<size_t>(n);
  }
  return RegisterResult::kAdded;
}

}  // namespace qorvetta
