// Another process holding an exclusive lock on the whole of a file (created
// when missing), as a node in the middle of its look-up or a stuck program
// would, until Release() or the end of the test.
#ifndef QORVETTA_TESTS_FAKES_LOCK_HOLDER_H_
#define QORVETTA_TESTS_FAKES_LOCK_HOLDER_H_

#include <sys/types.h>

#include <string>

namespace qorvetta {

class LockHolder {
 public:
  // Returns once the other process holds the lock.
  explicit LockHolder(const std::string& path);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Ends the other process, and with it the lock.
  void Release();
  bool holding() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_LOCK_HOLDER_H_
