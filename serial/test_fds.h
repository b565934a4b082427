// Helpers for the tests of the descriptor back-ends: reading and writing the
// far side of a pipe or pseudo-terminal, waiting as long as the kernel needs
// to pass the bytes along (the limit only keeps a broken test from hanging).
#ifndef QORVETTA_SERIAL_TEST_FDS_H_
#define QORVETTA_SERIAL_TEST_FDS_H_

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "serial/port.h"

namespace qorvetta {

inline constexpr int kTestWaitMs = 10000;

// Reads `count` bytes from `fd`, or fewer if it ends or stays silent.
inline std::string ReadFromFd(int fd, size_t count) {
  std::string got;
  char buf[4096];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kTestWaitMs) <= 0) break;
    ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

inline void WriteToFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << std::strerror(errno);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Takes `count` bytes from the port, waiting on its descriptor between them.
inline std::string ReceiveFromPort(Port& port, size_t count) {
  std::string got;
  while (got.size() < count) {
    int b = port.ReceiveByte();
    if (b >= 0) {
      got += static_cast<char>(b);
      continue;
    }
    pollfd p{port.WaitFd(), POLLIN, 0};
    if (poll(&p, 1, kTestWaitMs) <= 0) break;
  }
  return got;
}

// Every byte value once, in order, but XON and XOFF, which the line's flow
// control takes for itself.
inline std::string AllDataBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x11 && b != 0x13) s += static_cast<char>(b);
  }
  return s;
}

// A long text of varied bytes (no XON or XOFF).
inline std::string LongText(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    s[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
  }
  return s;
}

inline void ExpectSameSettings(const termios& want, const termios& got) {
  EXPECT_EQ(want.c_iflag, got.c_iflag);
  EXPECT_EQ(want.c_oflag, got.c_oflag);
  EXPECT_EQ(want.c_cflag, got.c_cflag);
  EXPECT_EQ(want.c_lflag, got.c_lflag);
  EXPECT_EQ(0, std::memcmp(want.c_cc, got.c_cc, sizeof want.c_cc));
  EXPECT_EQ(cfgetispeed(&want), cfgetispeed(&got));
  EXPECT_EQ(cfgetospeed(&want), cfgetospeed(&got));
}

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_TEST_FDS_H_
