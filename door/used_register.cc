#include "door/used_register.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/locked_record_file.h"

namespace qorvetta {

namespace {

// For an entry without trailing blanks that fits a record, a record matches
// exactly when it is the entry padded with blanks: one fixed-size compare.
bool PaddedFormIsExact(const std::string& entered) {
  return entered.size() <= kRegisterRecordSize &&
         (entered.empty() || entered.back() != ' ');
}

uint64_t Word(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any of the eight records from `record` starts with the eight bytes
// `head`: eight loads and compares with one rarely taken branch each, which
// keeps the look-up near the speed of the read itself.
bool AnyOfEightStartsWith(const char* record, uint64_t head) {
  constexpr int r = kRegisterRecordSize;
  return Word(record) == head || Word(record + r) == head ||
         Word(record + 2 * r) == head || Word(record + 3 * r) == head ||
         Word(record + 4 * r) == head || Word(record + 5 * r) == head ||
         Word(record + 6 * r) == head || Word(record + 7 * r) == head;
}

// True when a record of [record, end) is exactly `padded`, looked at one by
// one; the first eight bytes as one word settle almost every record.
bool OneByOneHolds(const char* record, const char* end, const char* padded) {
  const uint64_t head = Word(padded);
  for (; record < end; record += kRegisterRecordSize) {
    if (Word(record) == head &&
        std::memcmp(record, padded, kRegisterRecordSize) == 0) {
      return true;
    }
  }
  return false;
}

// The same, eight records a step.
bool RunHolds(const char* record, const char* end, const char* padded) {
  constexpr int kStep = 8 * kRegisterRecordSize;
  const uint64_t head = Word(padded);
  for (; end - record >= kStep; record += kStep) {
    if (AnyOfEightStartsWith(record, head)) [[unlikely]] {
      if (OneByOneHolds(record, record + kStep, padded)) return true;
    }
  }
  return OneByOneHolds(record, end, padded);
}

// True when a record of the first `records` matches `entered`.
bool Contains(LockedRecordFile& file, int64_t records,
              const std::string& entered) {
  const bool padded_is_exact = PaddedFormIsExact(entered);
  char padded[kRegisterRecordSize];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, entered.data(), std::min(entered.size(), sizeof padded));
  return file.FindInRecords(records, [&](std::string_view run) {
    const char* const end = run.data() + run.size();
    if (padded_is_exact) return RunHolds(run.data(), end, padded);
    for (const char* record = run.data(); record < end;
         record += kRegisterRecordSize) {
      if (RecordMatches({record, kRegisterRecordSize}, entered)) return true;
    }
    return false;
  });
}

}  // namespace

RegisterLockWait GrowingPauses(
    Clock& clock, std::chrono::milliseconds limit,
    std::function<void(std::chrono::milliseconds)> pause) {
  const auto give_up = clock.Monotonic() + limit;
  return [&clock, give_up, pause = std::move(pause),
          next = std::chrono::milliseconds(1)]() mutable {
    if (clock.Monotonic() >= give_up) return false;
    pause(next);
    next = std::min(next * 2, std::chrono::milliseconds(100));
    return true;
  };
}

bool LockRegister(LockedRecordFile& file, const RegisterLockWait& wait) {
  while (!file.TryLock()) {
    if (!wait()) return false;
  }
  return true;
}

bool RecordMatches(std::string_view record, std::string_view entered) {
  size_t n = record.size();
  while (n > 0 && record[n - 1] == ' ') --n;
  return record.substr(0, n) == entered;
}

RegisterResult RegisterNumber(const std::string& path,
                              const std::string& entered,
                              const RegisterLockWait& wait,
                              const RegisterAdded& added) {
  LockedRecordFile file(path, kRegisterRecordSize);
  if (!LockRegister(file, wait)) return RegisterResult::kBusy;
  const int64_t records = file.Records();
  if (Contains(file, records, entered)) return RegisterResult::kPreviouslyUsed;
  std::string record = entered;
  record.resize(kRegisterRecordSize, ' ');
  file.WriteRecord(records + 1, record);
  if (added) added(records + 1);
  return RegisterResult::kAdded;
}

Unregistered UnregisterNumber(const std::string& path,
                              const std::string& entered,
                              const RegisterLockWait& wait) {
  LockedRecordFile file(path, kRegisterRecordSize);
  Unregistered done;
  done.locked = LockRegister(file, wait);
  if (!done.locked) return done;
  const int64_t records = file.Records();
  std::vector<int64_t> found;
  int64_t before = 0;  // records in the runs already looked at
  file.FindInRecords(records, [&](std::string_view run) {
    for (size_t at = 0; at < run.size(); at += kRegisterRecordSize) {
      if (RecordMatches(run.substr(at, kRegisterRecordSize), entered)) {
        found.push_back(before +
                        static_cast<int64_t>(at / kRegisterRecordSize) + 1);
      }
    }
    before += static_cast<int64_t>(run.size() / kRegisterRecordSize);
    return false;
  });
  const std::string blank(kRegisterRecordSize, ' ');
  for (int64_t record : found) {
    if (record == records) {
      file.Truncate(records - 1);
      done.cut_off = record;
    } else {
      file.WriteRecord(record, blank);
      done.blanked.push_back(record);
    }
  }
  return done;
}

}  // namespace qorvetta
