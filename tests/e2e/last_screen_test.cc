// The last screen reaches the caller whole although the BBS stops relaying
// the line as soon as the door exits (WWIV's STDIO mode does): the door waits,
// a second at most, until the line has taken everything it sent. The relay
// here reads slowly, a little at a time, so that a door that exits at once
// loses the end of its goodbye.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"

namespace qorvetta {
namespace {

constexpr int kSocketFd = 5;

enum class Carrier { kStdioPty, kStdioPipes, kSocket, kSerialPty };

struct RelayCase {
  const char* name;
  Carrier carrier;
};

void PrintTo(const RelayCase& c, std::ostream* os) { *os << c.name; }

class LastScreenTest
    : public OnStandardNode<::testing::TestWithParam<RelayCase>> {};

TEST_P(LastScreenTest, GoodbyeArrivesWholeBeforeTheDoorExits) {
  DoorProcess::Options o = Options();
  switch (GetParam().carrier) {
    case Carrier::kStdioPty:
      o.stdio_on_pty = true;
      o.args.push_back("/FD");
      break;
    case Carrier::kStdioPipes:
      o.stdio_on_pipes = true;
      o.args.push_back("/FD");
      break;
    case Carrier::kSocket:
      o.socket_fd = kSocketFd;
      o.env["LINTEL_SOCKET"] = std::to_string(kSocketFd);
      break;
    case Carrier::kSerialPty:
      break;  // LINTEL_COM1 is the pty's slave
  }
  DoorProcess door(o);
  RunToNumberPrompt(door);
  Verify(door);
  // 64 bytes every 10 ms or so: the goodbye takes several reads.
  EXPECT_EQ(door.RelayUntilExit(64, 10ms), 0);
  const std::string seen = WithoutEscapes(door.line_output());
  EXPECT_NE(seen.find("Thank you for using QORVETTA"), std::string::npos)
      << seen;
  EXPECT_TRUE(seen.ends_with("Please wait while Test BBS reloads. \r\n"))
      << seen.substr(seen.size() > 200 ? seen.size() - 200 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LastScreenTest,
    ::testing::Values(RelayCase{"StdioOnPty", Carrier::kStdioPty},
                      RelayCase{"StdioOnPipes", Carrier::kStdioPipes},
                      RelayCase{"Socket", Carrier::kSocket},
                      RelayCase{"SerialPortOnPty", Carrier::kSerialPty}),
    [](const ::testing::TestParamInfo<RelayCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace qorvetta
