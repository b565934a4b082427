/*
 * Raises each of the five signals in the test process itself and checks that a port over two pipes
 * then reports the carrier gone and sends nothing.
 */
#include "serial/hangup_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "serial/stdio_port.h"

namespace qorvetta {
namespace {

TEST(HangupSignalsTest, HangUpSignalsAreCarrierLossNotDeath) {
  InstallHangupSignals();
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    StdioPort port(in[0], out[1]);
    ASSERT_TRUE(port.CarrierDetect());
    for (int sig : {SIGHUP, SIGPIPE, SIGTERM, SIGINT, SIGQUIT}) {
      SCOPED_TRACE(sig);
      // The flags and pipes stay set after a signal, so without this SIGHUP's result would hide a
      // failure of the next one.
      ClearHangupSeen();
      raise(sig);
      EXPECT_TRUE(HangupSeen());
      // Only the signals that stop the door also end a local run or a shell.
      const bool stop = sig != SIGHUP && sig != SIGPIPE;
      EXPECT_EQ(StopSignalSeen(), stop);
      pollfd wake{StopSignalFd(), POLLIN, 0};
      EXPECT_EQ(poll(&wake, 1, 0), stop ? 1 : 0);
      EXPECT_FALSE(port.CarrierDetect());
      EXPECT_EQ(port.Send("x"), 0u);
    }
    ClearHangupSeen();
    EXPECT_TRUE(port.CarrierDetect());
  }
  close(out[1]);
  char c;
  // With the write end closed an empty pipe reads as end of file, 0, instead of blocking.
  EXPECT_EQ(read(out[0], &c, 1), 0) << "bytes were sent after the hang-up";
  for (int fd : {in[0], in[1], out[0]}) close(fd);
}

}  // namespace
}  // namespace qorvetta
