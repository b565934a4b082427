// A stand-in for a door on the line, for the benchmarks' baselines:
//   line_tool spin DEVICE   opens the line as the door does and polls it
//                           without waiting (non-blocking read in a loop),
//                           as a door that spins would; runs until killed.
//   line_tool byte DEVICE   opens the line and writes one byte: the least a
//                           program can do before its first byte arrives.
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

int main(int argc, char** argv) {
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
