#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"

namespace qorvetta {

namespace {

int OpenOrFault(const std::string& path, int flags) {
  return OpenRegularFile(FollowTrustedLinks(path), flags);
}

int64_t SizeOf(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return static_cast<int64_t>(st.st_size);
}

}  // namespace

std::optional<std::string> ReadRecord(const std::string& path, int64_t length,
                                      int64_t number, FileIdentity* read_from) {
  const int fd = OpenOrFault(path, O_RDONLY);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (read_from != nullptr) *read_from = IdentityOf(fd, path);
  if (number < 1 || length < 1) return std::nullopt;
  const int64_t offset = (number - 1) * length;
  if (SizeOf(fd, path) < offset + length) return std::nullopt;
  std::string record(static_cast<size_t>(length), '\0');
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::pread(fd, record.data() + done, record.size() - done,
                              static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    if (n == 0) return std::nullopt;  // the file shrank under us
    done += static_cast<size_t>(n);
  }
  return record;
}

RecordWriter::RecordWriter(const std::string& path,
                           const FileIdentity& read_from)
    : path_(path), fd_(OpenOrFault(path, O_WRONLY)) {
  struct stat st {};
  const bool same = ::fstat(fd_, &st) == 0 &&
                    FileIdentity{static_cast<uint64_t>(st.st_dev),
                                 static_cast<uint64_t>(st.st_ino)} == read_from;
  if (!same) {
    ::close(fd_);
    fd_ = -1;
    throw Fault(kPermissionDenied, path + " is not the file that was read");
  }
}

RecordWriter::~RecordWriter() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t RecordWriter::Size() const { return SizeOf(fd_, path_); }

void RecordWriter::WriteRecord(int64_t number, std::string_view bytes) {
  const off_t offset =
      static_cast<off_t>((number - 1) * static_cast<int64_t>(bytes.size()));
  size_t done = 0;
  // One write puts the record out; the loop only finishes a partial write.
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path_);
    if (n == 0) ThrowErrno(ENOSPC, path_);
    done += static_cast<size_t>(n);
  }
}

}  // namespace qorvetta
