#include "door/used_register.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

std::string Record(const std::string& digits) {
  std::string r = digits;
  r.resize(15, ' ');
  return r;
}

TEST(UsedRegister, AMissingRegisterGetsRecordOne) {
  TempDir dir;
  EXPECT_EQ(RegisterNumber(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), Record("5551234567"));
}

TEST(UsedRegister, AKnownNumberIsRefusedAndTheFileUnchanged) {
  TempDir dir;
  const std::string before =
      Record("5550001111") + Record("5551234567") + Record("5559998888");
  dir.Write("QORUSED.DAT", before);
  EXPECT_EQ(RegisterNumber(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kPreviouslyUsed);
  EXPECT_EQ(dir.Read("QORUSED.DAT"), before);
}

TEST(UsedRegister, ATrailingPieceIsIgnoredThenOverwritten) {
  TempDir dir;
  // The piece holds the number itself, but a piece is not a record.
  dir.Write("QORUSED.DAT", Record("5550001111") + "5551234567");
  EXPECT_EQ(RegisterNumber(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT"),
            Record("5550001111") + Record("5551234567"));
}

TEST(UsedRegister, ComparisonIsExact) {
  TempDir dir;
  dir.Write("QORUSED.DAT", Record(" 5551234567") + Record("555123456"));
  EXPECT_EQ(RegisterNumber(dir / "QORUSED.DAT", "5551234567"),
            RegisterResult::kAdded);
  EXPECT_EQ(dir.Read("QORUSED.DAT").size(), 45u);
}

TEST(UsedRegister, ADirectoryInItsPlaceIsAFault) {
  TempDir dir;
  dir.Write("QORUSED.DAT/x", "");
  EXPECT_THROW(RegisterNumber(dir / "QORUSED.DAT", "5551234567"), Fault);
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
        RegisterResult r = RegisterNumber(path, number_for(i));
        _exit(r == RegisterResult::kAdded ? 0 : 1);
      }
      pids.push_back(pid);
    }
    int added = 0;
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
  ASSERT_EQ(data.size(), 15u * kNodes);
  std::set<std::string> seen;
  for (int i = 0; i < kNodes; ++i) seen.insert(data.substr(i * 15, 15));
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes));

  EXPECT_EQ(run_all([](int) { return std::string("5559990000"); }), 1);
  EXPECT_EQ(dir.Read("QORUSED.DAT").size(), 15u * (kNodes + 1));
}

}  // namespace
}  // namespace qorvetta
