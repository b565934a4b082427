#include "platform/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/fault.h"
#include "platform/positioned_io.h"

namespace qorvetta {

namespace {

// Closes the descriptor on every way out.
struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

}  // namespace

std::optional<std::string> ReadRecord(const std::string& path, int64_t length,
                                      int64_t number, FileIdentity* read_from) {
  const int fd = OpenRegularFileThroughTrustedLinks(path, O_RDONLY);
  const Closer closer{fd};
  if (read_from != nullptr) *read_from = IdentityOf(fd, path);
  if (number < 1 || length < 1) return std::nullopt;
  const int64_t offset = (number - 1) * length;
  if (FileSize(fd, path) < offset + length) return std::nullopt;
  std::string record(static_cast<size_t>(length), '\0');
  // Fewer bytes: the file shrank under us.
  if (ReadAt(fd, record.data(), record.size(), offset, path) < record.size()) {
    return std::nullopt;
  }
  return record;
}

std::string ReadFileStart(const std::string& path, int64_t most,
                          FileIdentity* read_from) {
  const int fd = OpenRegularFileThroughTrustedLinks(path, O_RDONLY);
  const Closer closer{fd};
  if (read_from != nullptr) *read_from = IdentityOf(fd, path);
  std::string bytes(static_cast<size_t>(std::max<int64_t>(most, 0)), '\0');
  bytes.resize(ReadAt(fd, bytes.data(), bytes.size(), 0, path));
  return bytes;
}

RecordWriter::RecordWriter(const std::string& path,
                           const FileIdentity& read_from)
    : path_(path), fd_(OpenRegularFileThroughTrustedLinks(path, O_WRONLY)) {
  bool same = false;
  try {
    same = IdentityOf(fd_, path) == read_from;
  } catch (const Fault&) {
    // Not known to be the same file: refused below.
  }
  if (!same) {
    ::close(fd_);
    fd_ = -1;
    throw NotTheFileRead(path);
  }
}

RecordWriter::~RecordWriter() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t RecordWriter::Size() const { return FileSize(fd_, path_); }

void RecordWriter::WriteRecord(int64_t number, std::string_view bytes) {
  // The offset comes from the size of `bytes`, so a shorter record would land at the wrong place.
  WriteAt(fd_, bytes, (number - 1) * static_cast<int64_t>(bytes.size()), path_);
}

}  // namespace qorvetta
