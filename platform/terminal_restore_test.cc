/*
 * Exercises the registry with a counting function and direct calls to RestoreTerminalsNow, raising
 * no signals. The tests share one process-wide table, so each gives back the slots it took.
 */
#include "platform/terminal_restore.h"

#include <gtest/gtest.h>

#include <vector>

namespace qorvetta {
namespace {

void Count(void* arg) { ++*static_cast<int*>(arg); }

TEST(TerminalRestoreTest, RunsRegisteredFunctionsUntilUnregistered) {
  int first = 0;
  int second = 0;
  const int a = RegisterTerminalRestore(Count, &first);
  const int b = RegisterTerminalRestore(Count, &second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_NE(a, b);
  RestoreTerminalsNow();
  UnregisterTerminalRestore(a);
  RestoreTerminalsNow();
  UnregisterTerminalRestore(b);
  RestoreTerminalsNow();
  // The first call runs both functions, the second only the one for `second`, the third neither.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  UnregisterTerminalRestore(-1);  // ignored
}

TEST(TerminalRestoreTest, FullRegistryRefusesAndFreedSlotsAreReused) {
  int calls = 0;
  std::vector<int> slots;
  for (int slot; (slot = RegisterTerminalRestore(Count, &calls)) >= 0;) {
    slots.push_back(slot);
    // Ends the loop should registration never refuse.
    ASSERT_LT(slots.size(), 1000u);
  }
  ASSERT_FALSE(slots.empty());
  UnregisterTerminalRestore(slots.back());
  // With the table otherwise full, only the freed slot can be returned.
  EXPECT_EQ(RegisterTerminalRestore(Count, &calls), slots.back());
  RestoreTerminalsNow();
  EXPECT_EQ(calls, static_cast<int>(slots.size()));
  for (int slot : slots) UnregisterTerminalRestore(slot);
}

}  // namespace
}  // namespace qorvetta
