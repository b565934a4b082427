// A stand-in for a door on the line, for the benchmarks' baselines:
//   line_tool spin DEVICE   opens the line as the door does and polls it
//                           without waiting (non-blocking read in a loop),
//                           as a door that spins would; runs until killed.
//   line_tool byte DEVICE   opens the line and writes one byte: the least a
//                           program can do before its first byte arrives.
//   line_tool copy DEVICE FILE
//                           opens the line, writes "R", waits for a key and
//                           then copies FILE to the line with read() and
//                           write() of 128 KiB, as cat does: the least a
//                           running program does to show a file on a key.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int OpenLine(const char* device, bool non_blocking) {
  int fd = open(device, O_RDWR | O_NOCTTY | (non_blocking ? O_NONBLOCK : 0));
  if (fd < 0) return -1;
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

}  // namespace

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int CopyOnKey(const char* device, const char* path) {
  const int fd = OpenLine(device, false);
  if (fd < 0 || !WriteAll(fd, "R", 1)) return 1;
  char key;
  while (read(fd, &key, 1) != 1) {
    if (errno != EINTR) return 1;
  }
  const int file = open(path, O_RDONLY);
  if (file < 0) return 1;
  static char buf[128 << 10];
  for (;;) {
    const ssize_t n = read(file, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 1;
    if (n == 0) return 0;
    if (!WriteAll(fd, buf, static_cast<size_t>(n))) return 1;
  }
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "copy") == 0) {
    return CopyOnKey(argv[2], argv[3]);
  }
  if (argc != 3) return 2;
  const bool spin = std::strcmp(argv[1], "spin") == 0;
  const int fd = OpenLine(argv[2], spin);
  if (fd < 0) return 1;
  if (!spin) {
    return write(fd, "B", 1) == 1 ? 0 : 1;
  }
  if (write(fd, "R", 1) != 1) return 1;
  char buf[256];
  volatile long bytes = 0;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) bytes = bytes + n;
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return 0;
  }
}
