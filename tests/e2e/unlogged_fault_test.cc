// A fault when LINTEL.ERR cannot take its report (a node directory the door
// may not write, a full disk): the report goes to the system log, where
// journalctl shows it, and to the door's standard error unless that is the
// caller's line, with a line on why LINTEL.ERR did not take it. A socket of
// the test's stands in for /dev/log.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// A datagram socket at `path`, as syslog's /dev/log is; the messages sent
// to it so far.
class LogSocket {
 public:
  explicit LogSocket(const std::string& path)
      : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ =
        fd_ >= 0 &&
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        chmod(path.c_str(), 0666) == 0;
  }
  ~LogSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool bound() const { return bound_; }

  std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    char buf[8192];
    ssize_t n;
    while ((n = recv(fd_, buf, sizeof buf, 0)) > 0) {
      messages.emplace_back(buf, static_cast<size_t>(n));
    }
    return messages;
  }

 private:
  int fd_;
  bool bound_ = false;
};

struct UnloggedCase {
  const char* name;
  std::function<void(NodeFixture&, DoorProcess::Options&)> set_up;
  bool stderr_is_the_line;
  std::string why;  // the last line: why LINTEL.ERR did not take the report
};

void PrintTo(const UnloggedCase& c, std::ostream* os) { *os << c.name; }

class UnloggedFaultTest : public ::testing::TestWithParam<UnloggedCase> {};

TEST_P(UnloggedFaultTest, GoesToTheSystemLogAndStandardError) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root for a /dev/log of the test's own";
  }
  const UnloggedCase& c = GetParam();
  NodeFixture node;
  node.WriteStandardNode();
  // The fault: the drop file is missing.
  ASSERT_EQ(unlink((node.dir / "DOOR.SYS").c_str()), 0);
  TempDir sockets;
  LogSocket log(sockets / "log");
  ASSERT_TRUE(log.bound());
  DoorProcess::Options o = OptionsFor(node);
  o.dev_log = sockets / "log";
  o.stderr_to = DoorProcess::Options::Stderr::kCaptured;
  c.set_up(node, o);

  DoorProcess door(o);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_FALSE(node.dir.Exists("LINTEL.ERR") &&
               node.dir.Read("LINTEL.ERR").find("ERROR") != std::string::npos);

  const std::vector<std::string> lines = {
      "Lintel: ERROR #  53  in Line 30  ON ",
      "    looking for the drop file " + node.dir / "DOOR.SYS" +
          ": No such file or directory",
      "    writing the error log " + node.dir / "LINTEL.ERR" + ": " + c.why};
  // Each line is one message of the door's, as syslog(3) sends it:
  // "<11>Mon dd hh:mm:ss qorvetta[pid]: line" (facility user, error).
  const std::vector<std::string> messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  const std::string tag = "qorvetta[" + std::to_string(door.pid()) + "]: ";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    EXPECT_EQ(messages[i].rfind("<11>", 0), 0u);
    const size_t at = messages[i].find(tag);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(messages[i].substr(at + tag.size()).rfind(lines[i], 0), 0u);
  }

  const std::string err = door.error_output();
  const std::string seen = WithoutEscapes(door.line_output());
  if (c.stderr_is_the_line) {
    // Nothing of it reaches the caller.
    EXPECT_EQ(err, "");
    EXPECT_EQ(seen.find("ERROR"), std::string::npos) << seen;
    return;
  }
  const std::vector<std::string> err_lines = [&] {
    std::vector<std::string> out;
    for (size_t start = 0, end;
         (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
      out.push_back(err.substr(start, end - start));
    }
    return out;
  }();
  ASSERT_EQ(err_lines.size(), 3u) << err;
  EXPECT_EQ(err_lines[0].rfind(lines[0], 0), 0u) << err_lines[0];
  EXPECT_EQ(err_lines[1], lines[1]);
  EXPECT_EQ(err_lines[2], lines[2]);
}

// The node directory the door may not write: it runs as another user.
void ReadOnlyNodeDirectory(NodeFixture& n, DoorProcess::Options& o) {
  ASSERT_EQ(chmod(n.dir.path().c_str(), 0555), 0);
  o.run_as_uid = kNobody;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnloggedFaultTest,
    ::testing::Values(UnloggedCase{"ReadOnlyNodeDirectory",
                                   ReadOnlyNodeDirectory, false,
                                   "Permission denied"},
                      UnloggedCase{"FullDisk",
                                   [](NodeFixture& n, DoorProcess::Options& o) {
                                     const std::string full(4096, 'x');
                                     n.dir.Write("LINTEL.ERR", full);
                                     o.file_size_limit =
                                         static_cast<long>(full.size());
                                   },
                                   false, "File too large"},
                      UnloggedCase{"StandardErrorIsTheCallersLine",
                                   [](NodeFixture& n, DoorProcess::Options& o) {
                                     ReadOnlyNodeDirectory(n, o);
                                     o.args.push_back("/FD");
                                     o.line_on_pty = false;
                                     o.stdio_on_pty = true;
                                     o.stderr_to =
                                         DoorProcess::Options::Stderr::kLine;
                                   },
                                   true, "Permission denied"}),
    [](const ::testing::TestParamInfo<UnloggedCase>& p) {
      return std::string(p.param.name);
    });

}  // namespace
}  // namespace qorvetta
