/*
 * Reads and writes at explicit offsets, so the descriptor's own file position is neither used nor
 * moved. Interrupted calls are repeated and other errors become Faults naming the path.
 */
#include "platform/positioned_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"

namespace qorvetta {

int64_t FileSize(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return static_cast<int64_t>(st.st_size);
}

size_t ReadAt(int fd, char* into, size_t size, int64_t offset,
              const std::string& path) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, into + done, size - done,
                              static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    // End of file: the count returned is then short, and the caller decides whether that is an
    // error.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void WriteAt(int fd, std::string_view bytes, int64_t offset,
             const std::string& path) {
  size_t done = 0;
  // One write puts a record out; the loop only finishes a partial write.
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    // A write that takes nothing without an error would loop forever, so it is reported as a full
    // disk.
    if (n == 0) ThrowErrno(ENOSPC, path);
    done += static_cast<size_t>(n);
  }
}

}  // namespace qorvetta
