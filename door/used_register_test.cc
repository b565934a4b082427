/*
 * Drives the register's look-up, append and removal against real files in a temporary directory
 * and compares the file's bytes afterwards with what the 15-byte layout demands. Most cases go
 * through a helper that waits without limit; those about a busy lock call the register directly
 * with a wait that gives up, so they can't hang. Contention comes from a separate lock holder or
 * from forked children, which report back only through their exit status.
 */
#include "door/used_register.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/fault.h"
#include "tests/fakes/lock_holder.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/register_records.h"

namespace qorvetta {
namespace {

// Waits for another node's lock as long as it takes.
RegisterResult Register(const std::string& path, const std::string& number) {
  // The wait never returns false, so kBusy can't come back from here; a lock that is never
  // released would hang the test.
  return RegisterNumber(path, number, [] {
    usleep(1000);
    return true;
  });
}

TEST(UsedRegister, AMissingRegisterGetsRecordOne) {
  TempDir dir;
  EXPECT_EQ(Register(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
}

TEST(UsedRegister, AKnownNumberIsRefusedAndTheFileUnchanged) {
  TempDir dir;
  // The number sits between two others, so the look-up must go past a first record that doesn't
  // match.
  const std::string before = RegisterRecord("5550001111") +
                             RegisterRecord("5551234567") +
                             RegisterRecord("5559998888");
  dir.Write("QORUSED.DAT", before);
  EXPECT_EQ(Register(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kPreviouslyUsed);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), before);
}

TEST(UsedRegister, ATrailingPieceIsIgnoredThenOverwritten) {
  TempDir dir;
  // The piece holds the number itself, but a piece is not a record.
  dir.Write("QORUSED.DAT", RegisterRecord("5550001111") + "5551234567");
  // The file is 25 bytes: one record and a ten-byte piece. The new record starts at byte 15, over
  // the piece, which leaves 30 bytes.
  EXPECT_EQ(Register(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT"),
            RegisterRecord("5550001111") + RegisterRecord("5551234567"));
}

TEST(UsedRegister, ComparisonIsExact) {
  TempDir dir;
  // Only trailing blanks are dropped before comparing, so a leading blank makes a different entry,
  // and so does a number one digit short.
  dir.Write("QORUSED.DAT",
            RegisterRecord(" 5551234567") + RegisterRecord("555123456"));
  EXPECT_EQ(Register(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  // Two records were there and one was added: 3 * 15 bytes.
  EXPECT_EQ(dir.Read("QORUSED.DAT").size(), 45u);
}

TEST(UsedRegister, ADirectoryInItsPlaceIsAFault) {
  TempDir dir;
  // A file written beneath the name makes QORUSED.DAT itself a directory.
  dir.Write("QORUSED.DAT/x", "");
  EXPECT_THROW(Register(dir / "QORUSED.DAT", "5551234567"), Fault);
}

TEST(UsedRegister, ABusyRegisterIsLeftAsItWasWhenTheWaitGivesUp) {
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  dir.Write("QORUSED.DAT", RegisterRecord("5550001111"));
  LockHolder other(path);
  ASSERT_TRUE(other.holding());
  int waits = 0;
  // The wait answers true, true, then false, so it's called exactly three times before the
  // register gives up.
  EXPECT_EQ(RegisterNumber(path, "5551234567", [&] { return ++waits < 3; }),
            RegisterResult::kBusy);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), RegisterRecord("5550001111"));

  // Freed during the wait: the look-up goes on.
  waits = 0;
  EXPECT_EQ(RegisterNumber(path, "5551234567",
                           [&] {
                             // The lock is freed inside the second wait, so the next try succeeds
                             // and the count stays at 2.
                             if (++waits == 2) other.Release();
                             return true;
                           }),
            RegisterResult::kAdded);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(dir.Read("QORUSED.DAT"),
            RegisterRecord("5550001111") + RegisterRecord("5551234567"));
}

// What the door writes beside the register for a new record (its line of
// QORUSED.LOG) is written while the lock is still held.
TEST(UsedRegister, TheAddedRecordIsToldWhileTheLockIsHeld) {
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  dir.Write("QORUSED.DAT", RegisterRecord("5550001111") + "55512");
  // Neither starting value satisfies the checks below, so the test fails if the callback is never
  // called.
  int64_t told = 0;
  int other_node = -1;
  EXPECT_EQ(RegisterNumber(
                path, "5551234567", [] { return false; },
                [&](int64_t record) {
                  told = record;
                  const pid_t pid = fork();
                  if (pid == 0) {
                    // The child tries a different number with a wait that gives up at once: kBusy
                    // can then only mean that the parent still holds the lock.
                    const RegisterResult r = RegisterNumber(
                        path, "5559990000", [] { return false; });
                    // Leaves at once, without the destructors and exit handlers the child
                    // inherited from the parent.
                    _exit(r == RegisterResult::kBusy ? 0 : 1);
                  }
                  int status = 0;
                  waitpid(pid, &status, 0);
                  // A child killed by a signal gives -1, which can't pass for the 0 of a busy
                  // register.
                  other_node = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                }),
            RegisterResult::kAdded);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(other_node, 0) << "another node got the lock meanwhile";
}

TEST(UsedRegister, TakingANumberOutBlanksItsRecordsAndCutsOffTheLast) {
  const std::string a = RegisterRecord("5550001111");
  const std::string x = RegisterRecord("5551234567");
  const std::string blank(15, ' ');
  struct Case {
    const char* name;
    std::string before;
    // Record numbers count from 1. In "twice, once last", record 2 is blanked in place and record
    // 4 is cut off, so 60 bytes become 45 and record 3 stays where it was.
    std::vector<int64_t> blanked;
    int64_t cut_off;
    std::string after;
  } cases[] = {
      {"the last record", a + x, {}, 2, a},
      {"in the middle", x + a, {1}, 0, blank + a},
      {"twice, once last", a + x + a + x, {2}, 4, a + blank + a},
      {"last, before a short piece", a + x + "55512", {}, 2, a},
      {"not there", a + blank, {}, 0, a + blank},
      {"only in the short piece", a + "5551234567", {}, 0, a + "5551234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("QORUSED.DAT", c.before);
    const Unregistered done = UnregisterNumber(
        dir / "QORUSED.DAT", "5551234567", [] { return false; });
    EXPECT_TRUE(done.locked);
    EXPECT_EQ(done.blanked, c.blanked);
    EXPECT_EQ(done.cut_off, c.cut_off);
    EXPECT_EQ(done.removed(), !c.blanked.empty() || c.cut_off != 0);
    EXPECT_EQ(dir.Read("QORUSED.DAT"), c.after);
  }

  // With the lock held elsewhere, the same call must report neither a blanked nor a cut record and
  // leave the bytes alone.
  TempDir dir;
  dir.Write("QORUSED.DAT", a + x);
  LockHolder other(dir / "QORUSED.DAT");
  ASSERT_TRUE(other.holding());
  const Unregistered busy =
      UnregisterNumber(dir / "QORUSED.DAT", "5551234567", [] { return false; });
  EXPECT_FALSE(busy.locked);
  EXPECT_FALSE(busy.removed());
  EXPECT_EQ(dir.Read("QORUSED.DAT"), a + x);
}

// A register of many records crosses the reads' boundaries: a number in the
// last record of one read, in the first of the next and in the very last.
TEST(UsedRegister, EveryRecordOfALargeRegisterIsLookedAt) {
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  // 12295 records: three full blocks of 4096 and a tail of seven, so the last index, 12294, lies
  // in a short final block.
  constexpr int kRecords = 3 * 4096 + 7;
  std::string data;
  for (int i = 0; i < kRecords; ++i) {
    data += RegisterRecord(std::to_string(2000000000LL + i));
  }
  dir.Write("QORUSED.DAT", data);
  for (int i : {0, 4095, 4096, 8191, kRecords - 1}) {
    EXPECT_EQ(Register(path, std::to_string(2000000000LL + i)),
              RegisterResult::kPreviouslyUsed)
        << i;
  }
  EXPECT_EQ(Register(path, "5551234567"), RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), data + RegisterRecord("5551234567"));

  // A record that only starts like the number, just before the number.
  data.replace(16 * 15, 30,
               RegisterRecord("5551234500") + RegisterRecord("5557654321"));
  // Records 17 and 18 now hold the near match and the number itself.
  dir.Write("QORUSED.DAT", data);
  EXPECT_EQ(Register(path, "5557654321"), RegisterResult::kPreviouslyUsed);
  // Shares its first eight digits with record 17, yet must count as new.
  EXPECT_EQ(Register(path, "5551234599"), RegisterResult::kAdded);
}

// Many processes at the same moment: distinct numbers all land, one number
// is accepted once.
TEST(UsedRegister, ConcurrentNodesNeverShareASlot) {
  TempDir dir;
  const std::string path = dir / "QORUSED.DAT";
  constexpr int kNodes = 32;
  auto run_all = [&](auto number_for) {
    std::vector<pid_t> pids;
    for (int i = 0; i < kNodes; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        RegisterResult r = Register(path, number_for(i));
        _exit(r == RegisterResult::kAdded ? 0 : 1);
      }
      pids.push_back(pid);
    }
    int added = 0;
    // Waiting starts only after every child has been forked, so the children can compete for the
    // lock.
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++added;
    }
    return added;
  };
  EXPECT_EQ(run_all([](int i) { return std::to_string(5550000000LL + i); }),
            kNodes);
  const std::string data = dir.Read("QORUSED.DAT");
  // Stops here on a wrong size, since the slicing below relies on 32 whole records.
  ASSERT_EQ(data.size(), 15u * kNodes);
  std::set<std::string> seen;
  for (int i = 0; i < kNodes; ++i) seen.insert(data.substr(i * 15, 15));
  // A slot written twice would lose a number, leaving fewer than 32 distinct records.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes));

  // The 32 records from the first run are still there; one child appends the shared number and the
  // other 31 find it used and exit with 1.
  EXPECT_EQ(run_all([](int) { return std::string("5559990000"); }), 1);
  EXPECT_EQ(dir.Read("QORUSED.DAT").size(), 15u * (kNodes + 1));
}

}  // namespace
}  // namespace qorvetta
