// Whole reads and writes at a file offset for the record files, retried
// where the system call was interrupted or did part of the work. Failures
// are Faults naming `path`.
#ifndef QORVETTA_PLATFORM_POSITIONED_IO_H_
#define QORVETTA_PLATFORM_POSITIONED_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvetta {

// The size in bytes of the open file `fd`. Throws Fault.
int64_t FileSize(int fd, const std::string& path);

// Reads `size` bytes at `offset` into `into`; the bytes read, fewer only
// where the file ends first. Throws Fault.
size_t ReadAt(int fd, char* into, size_t size, int64_t offset,
              const std::string& path);

// Writes all of `bytes` at `offset`. Throws Fault (61 on a full disk).
void WriteAt(int fd, std::string_view bytes, int64_t offset,
             const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_POSITIONED_IO_H_
