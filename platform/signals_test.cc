/*
 * Routes two signals to two file-wide flags and raises them in the test process, checking that
 * raised() and the descriptor's readability rise and fall together.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace qorvetta {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // A zero timeout makes poll() report the present state, so a lowered flag gives false instead of
  // blocking the test.
  return poll(&p, 1, 0) == 1;
}

SignalFlag first;
SignalFlag second;

TEST(SignalFlagTest, ARoutedSignalRaisesItsFlagsUntilEachIsLowered) {
  EXPECT_EQ(first.fd(), -1) << "no descriptor before a signal is routed";
  RouteSignal(SIGUSR1, {&first, &second});
  RouteSignal(SIGUSR2, {&second});
  ASSERT_GE(first.fd(), 0);
  EXPECT_FALSE(first.raised());
  EXPECT_FALSE(Readable(first.fd()));

  raise(SIGUSR1);
  raise(SIGUSR1);  // a second one before the flags are lowered adds nothing
  for (SignalFlag* flag : {&first, &second}) {
    EXPECT_TRUE(flag->raised());
    EXPECT_TRUE(Readable(flag->fd()));
  }
  EXPECT_TRUE(first.Lower());
  EXPECT_FALSE(first.raised());
  EXPECT_FALSE(Readable(first.fd()));
  EXPECT_FALSE(first.Lower());
  EXPECT_TRUE(second.raised()) << "each flag is lowered on its own";
  EXPECT_TRUE(second.Lower());

  // SIGUSR2 was routed to second alone, so first must stay down.
  raise(SIGUSR2);
  EXPECT_FALSE(first.raised());
  EXPECT_TRUE(second.raised());
  second.Lower();
  IgnoreSignal(SIGUSR1);
  IgnoreSignal(SIGUSR2);
}

}  // namespace
}  // namespace qorvetta
