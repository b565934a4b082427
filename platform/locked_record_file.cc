#include "platform/locked_record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/fault.h"
#include "platform/positioned_io.h"
#include "platform/regular_file.h"

namespace qorvetta {

namespace {

// Records a read: for 15-byte records 120 KiB, thirty whole pages, so that
// every read after the first still starts on a page boundary of the file,
// and the buffer stays in the processor's second-level cache; half as many
// reads as 60 KiB, which is what a one-shot look-up pays for most.
constexpr int64_t kRecordsPerRead = 8192;
constexpr std::align_val_t kPageAlignment{4096};

int OpenFlags(LockedRecordFile::Access access) {
  return access == LockedRecordFile::Access::kWrite ? O_RDWR | O_CREAT
                                                    : O_RDONLY;
}

}  // namespace

void LockedRecordFile::AlignedFree::operator()(char* p) const {
  ::operator delete[](p, kPageAlignment);
}

LockedRecordFile::LockedRecordFile(const std::string& path, int record_length,
                                   Access access)
    : path_(path),
      record_length_(std::max(record_length, 1)),
      access_(access),
      fd_(OpenRegularFile(path, OpenFlags(access), 0644)) {}

std::optional<Fault> LockedRecordFile::Probe(const std::string& path,
                                             Access access) {
  return ProbeOpenRegularFile(path, OpenFlags(access));
}

LockedRecordFile::~LockedRecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LockedRecordFile::TryLock() {
  struct flock lock {};
  lock.l_type = access_ == Access::kWrite ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however far it grows
  for (;;) {
    if (::fcntl(fd_, F_SETLK, &lock) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EACCES || errno == EAGAIN) return false;
    ThrowErrno(errno, path_);
  }
}

int64_t LockedRecordFile::Records() const { return Size() / record_length_; }

int64_t LockedRecordFile::Size() const { return FileSize(fd_, path_); }

bool LockedRecordFile::FindInRecords(
    int64_t count, const std::function<bool(std::string_view)>& visit) {
  const size_t capacity = static_cast<size_t>(kRecordsPerRead * record_length_);
  if (!buffer_) {
    buffer_.reset(
        static_cast<char*>(::operator new[](capacity, kPageAlignment)));
  }
  for (int64_t done = 0; done < count;) {
    const int64_t want = std::min(kRecordsPerRead, count - done);
    const size_t bytes = static_cast<size_t>(want * record_length_);
    if (ReadAt(fd_, buffer_.get(), bytes, done * record_length_, path_) <
        bytes) {
      throw Fault(kInputPastEnd, PathAsOpened(path_),
                  "the file grew shorter while it was read");
    }
    if (visit(std::string_view(buffer_.get(), bytes))) return true;
    done += want;
  }
  return false;
}

std::string LockedRecordFile::Tail() {
  const int64_t size = Size();
  const int64_t whole = size / record_length_ * record_length_;
  std::string piece(static_cast<size_t>(size - whole), '\0');
  piece.resize(ReadAt(fd_, piece.data(), piece.size(), whole, path_));
  return piece;
}

void LockedRecordFile::WriteRecord(int64_t number, std::string_view bytes) {
  WriteAt(fd_, bytes, (number - 1) * record_length_, path_);
}

void LockedRecordFile::Truncate(int64_t count) {
  if (::ftruncate(fd_, static_cast<off_t>(count * record_length_)) != 0) {
    ThrowErrno(errno, path_);
  }
}

}  // namespace qorvetta
