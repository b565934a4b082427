#include "platform/no_link_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/fakes/temp_dir.h"

namespace qorvetta {
namespace {

// The errno of an open by `open` of `path`, or 0 when it opened.
template <typename Open>
int ErrnoOf(Open open, const std::string& path, int flags) {
  const int fd = open(path, flags);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int Walk(const std::string& path, int flags) {
  return OpenWalkingWithoutLinks(path, flags, 0600);
}

// The kernel's own rule, where it has it.
int Openat2(const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? 0600 : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(
      syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

// The walk refuses a link wherever it lies on the way, opens what holds
// none, and fails as open(2) fails otherwise; where the kernel has openat2,
// it answers every case as openat2 with RESOLVE_NO_SYMLINKS does.
TEST(OpenWalkingWithoutLinksTest, RefusesALinkAnywhereOnTheWay) {
  TempDir dir;
  dir.Write("real/sub/DOOR.SYS", "COM1:\r\n");
  ASSERT_EQ(symlink("real", (dir / "swapped").c_str()), 0);
  ASSERT_EQ(symlink("DOOR.SYS", (dir / "real/sub/LINKED.SYS").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", (dir / "real/DANGLING").c_str()), 0);
  const int nofollow = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
  const int directory = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int create = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  struct Case {
    std::string path;
    int flags;
    int err;
  };
  const Case cases[] = {
      {dir / "real/sub/DOOR.SYS", nofollow, 0},
      {dir / "real/./sub/../sub//DOOR.SYS", nofollow, 0},
      {dir / "real/sub/", directory, 0},
      {dir / "real", directory, 0},
      {"/", directory, 0},
      {dir / "real/sub/NEW.DAT", create, 0},
      {dir / "swapped/sub/DOOR.SYS", nofollow, ELOOP},
      {dir / "swapped", directory, ELOOP},
      {dir / "real/sub/LINKED.SYS", nofollow, ELOOP},
      {dir / "real/DANGLING", create, ELOOP},
      {dir / "real/MISSING/DOOR.SYS", nofollow, ENOENT},
      {dir / "real/sub/DOOR.SYS/x", nofollow, ENOTDIR},
      {dir / "real/sub/DOOR.SYS/", nofollow, ENOTDIR},
      {"", nofollow, ENOENT},
  };
  const bool kernel_has_openat2 =
      Openat2("/", directory) >= 0 || (errno != ENOSYS && errno != EPERM);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrnoOf(Walk, c.path, c.flags), c.err);
    if (kernel_has_openat2) {
      EXPECT_EQ(ErrnoOf(Walk, c.path, c.flags),
                ErrnoOf(Openat2, c.path, c.flags));
    }
  }
  // The dangling link made nothing where it points.
  EXPECT_NE(access((dir / "real/NOWHERE").c_str(), F_OK), 0);
}

// A relative path is walked from the current directory, which holds the
// link as any other directory would.
TEST(OpenWalkingWithoutLinksTest, WalksARelativePathFromTheCurrentDirectory) {
  TempDir dir;
  dir.Write("real/DOOR.SYS", "COM1:\r\n");
  ASSERT_EQ(symlink("real", (dir / "swapped").c_str()), 0);
  const int cwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(cwd, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const int opened = ErrnoOf(Walk, "real/DOOR.SYS", O_RDONLY | O_CLOEXEC);
  const int linked = ErrnoOf(Walk, "swapped/DOOR.SYS", O_RDONLY | O_CLOEXEC);
  const int through_parent =
      ErrnoOf(Walk, "real/../real/DOOR.SYS", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(fchdir(cwd), 0);
  close(cwd);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(linked, ELOOP);
  EXPECT_EQ(through_parent, 0);
}

}  // namespace
}  // namespace qorvetta
