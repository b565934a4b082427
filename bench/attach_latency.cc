// Latency of the sysop's console served on a socket: from a key sent by an
// attached client to the changed screen coming back. The real door runs in
// local mode with LINTEL_CONSOLE=listen:...; a client of the console protocol
// attaches on loopback and sends Up and Down in turn (each changes the
// minutes on the status line), timing each key until the change arrives.
//
//   attach_latency [ROUNDS]        (default 200)
//
// Prints the median, 90th percentile and worst, and the verdict against the
// 10 ms target for the median.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/socket_console.h"
#include "terminal/console_protocol.h"
#include "tests/fakes/node_fixture.h"

using namespace qorvetta;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Messages already buffered in the reader are handed out before the socket is touched, since one
// read may bring several and poll would not report those again. The deadline is fixed once, so
// partial messages don't extend it. Empty means time-out, end of stream or a read error.
std::optional<Message> Next(int fd, MessageReader& reader, int timeout_ms) {
  const auto end = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (auto m = reader.Next()) return m;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - SteadyClock::now())
                          .count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the top, where the remaining time decides
    // whether to stop.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    reader.Append(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

void Send(int fd, MessageType type, std::string_view payload) {
  const std::string bytes = EncodeMessage(type, payload);
  if (write(fd, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    std::perror("write");
    std::exit(1);
  }
}

// The text in columns 69 to 72 of row 24, both counted from 0, so cells 1989 to 1992 of an image
// 80 cells wide. Callers compare it only for change and never parse it.
std::string MinutesField(const ScreenImage& image) {
  std::string field;
  for (int c = 69; c < 73; ++c)
    field.push_back(static_cast<char>(image.cells[24 * 80 + c].ch));
  return field;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  NodeFixture node;
  node.WriteStandardNode();
  const std::string socket = node.dir / "node1.sock";

  const pid_t door = fork();
  if (door == 0) {
    // The relative "door.cfg" below is looked up in the node's directory, so this has to come
    // before execve.
    if (chdir(node.dir.path().c_str()) != 0) _exit(126);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string console = "LINTEL_CONSOLE=listen:" + socket;
    char* args[] = {const_cast<char*>(QORVETTA_BENCH_DOOR),
                    const_cast<char*>("door.cfg"), const_cast<char*>("LOCAL"),
                    nullptr};
    char* envp[] = {const_cast<char*>(console.c_str()),
                    const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    execve(args[0], args, envp);
    _exit(127);
  }

  int fd = -1;
  // The socket exists only once the door has started listening, so connecting is retried every 10
  // ms, for about 5 seconds at most.
  for (int i = 0; i < 500 && fd < 0; ++i) {
    fd = ConnectConsoleSocket(socket);
    if (fd < 0) usleep(10000);
  }
  if (fd < 0) {
    std::fprintf(stderr, "attach_latency: the door did not listen\n");
    kill(door, SIGKILL);
    return 1;
  }
  MessageReader reader;
  ScreenImage image;
  Send(fd, MessageType::kAttach, EncodeSize(25, 80));
  // A first complete screen has to be in `image` before any key is sent, because each round
  // compares against the minutes it holds.
  for (;;) {
    std::optional<Message> m = Next(fd, reader, 5000);
    if (!m) {
      std::fprintf(stderr, "attach_latency: no screen from the door\n");
      kill(door, SIGKILL);
      return 1;
    }
    if (m->type == MessageType::kScreen && ApplyScreenMessage(*m, image)) break;
  }

  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    const std::string before = MinutesField(image);
    // The explicit length 2 keeps the leading NUL, at which a plain C string would end.
    // Alternating the keys brings the minutes back after each pair, so they don't drift towards a
    // limit over many rounds.
    const std::string key = i % 2 == 0 ? std::string("\0H", 2)   // Up
                                       : std::string("\0P", 2);  // Down
    const auto sent = SteadyClock::now();
    Send(fd, MessageType::kKey, key);
    bool seen = false;
    // Other screen updates may arrive before the one the key caused, so every message is applied
    // and only a change in the minutes ends the timing. The 5 seconds apply to each message, not
    // to the round.
    while (!seen) {
      std::optional<Message> m = Next(fd, reader, 5000);
      if (!m) break;
      ApplyScreenMessage(*m, image);
      seen = MinutesField(image) != before;
    }
    if (!seen) {
      std::fprintf(stderr, "attach_latency: key %d had no effect\n", i);
      // Keys timed so far still count; the run fails here only if there are none.
      break;
    }
    ms.push_back(
        std::chrono::duration<double, std::milli>(SteadyClock::now() - sent)
            .count());
  }
  close(fd);
  kill(door, SIGTERM);
  waitpid(door, nullptr, 0);
  if (ms.empty()) return 1;

  std::sort(ms.begin(), ms.end());
  // With 200 samples the median is element 100, the upper of the two middle ones, and the 90th
  // percentile is element 180.
  const double median = ms[ms.size() / 2];
  const double p90 = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
  std::printf(
      "attach_latency: %zu keys, key to changed screen: median %.3f ms, p90 "
      "%.3f ms, worst %.3f ms (target: median under 10 ms) %s\n",
      ms.size(), median, p90, ms.back(), median < 10.0 ? "PASS" : "FAIL");
  return median < 10.0 ? 0 : 1;
}
