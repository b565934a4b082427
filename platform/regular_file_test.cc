#include "platform/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/test_child.h"

namespace qorvetta {
namespace {

constexpr uid_t kNobody = 65534;

// A link at `at` (relative to `dir`) to `to`, owned by `owner`.
void Link(const TempDir& dir, const std::string& to, const std::string& at,
          uid_t owner) {
  ASSERT_EQ(symlink(to.c_str(), (dir / at).c_str()), 0) << at;
  ASSERT_EQ(lchown((dir / at).c_str(), owner, owner), 0) << at;
}

void Own(const TempDir& dir, const std::string& name, uid_t owner) {
  ASSERT_EQ(chown((dir / name).c_str(), owner, owner), 0) << name;
}

// The kernel's protected_symlinks rule at every component of the path, and
// the rule for the links that name the file itself. "shared" is a sticky
// directory that anyone may write, as /tmp is; "open" a directory of root's
// that only root writes.
TEST(FollowTrustedLinksTest, FollowsOnlyTheLinksTheirRulesAllow) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own links for others";
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string path;    // relative to the directory
    std::string target;  // what it leads to; "" when refused (70)
  } cases[] = {
      {"no link", [](const TempDir&) {}, "open/DOOR.SYS", "open/DOOR.SYS"},
      {"root's link in the shared directory",
       [](const TempDir& d) {
         Link(d, d / "open/DOOR.SYS", "shared/DOOR.SYS", 0);
       },
       "shared/DOOR.SYS", "open/DOOR.SYS"},
      {"another user's link to that user's file in the shared directory",
       [](const TempDir& d) {
         d.Write("theirs/DOOR.SYS", "");
         Own(d, "theirs/DOOR.SYS", kNobody);
         Link(d, d / "theirs/DOOR.SYS", "shared/DOOR.SYS", kNobody);
       },
       "shared/DOOR.SYS", ""},
      {"another user's directory link in the middle of the path",
       [](const TempDir& d) {
         d.Write("theirs/node1/DOOR.SYS", "");
         Link(d, d / "theirs", "shared/bbs", kNobody);
       },
       "shared/bbs/node1/DOOR.SYS", ""},
      {"root's link to another user's link in the shared directory",
       [](const TempDir& d) {
         Link(d, d / "open/DOOR.SYS", "shared/theirs", kNobody);
         Link(d, d / "shared/theirs", "open/linked", 0);
       },
       "open/linked", ""},
      {"the link of the shared directory's owner",
       [](const TempDir& d) {
         d.Write("theirs/DOOR.SYS", "");
         Own(d, "theirs/DOOR.SYS", kNobody);
         Own(d, "shared", kNobody);
         Link(d, d / "theirs/DOOR.SYS", "shared/DOOR.SYS", kNobody);
       },
       "shared/DOOR.SYS", "theirs/DOOR.SYS"},
      {"\"..\" after a link goes up from where the link led",
       [](const TempDir& d) { Link(d, "../open", "shared/bbs", 0); },
       "shared/bbs/../open/DOOR.SYS", "open/DOOR.SYS"},
      // Outside a shared directory links are followed as the kernel follows
      // them, but one that names the file must be root's or its owner's.
      {"another user's directory link outside a shared directory",
       [](const TempDir& d) {
         Own(d, "mine", kNobody);
         Link(d, d / "open", "mine/bbs", kNobody);
       },
       "mine/bbs/DOOR.SYS", "open/DOOR.SYS"},
      {"another user's link to root's file outside a shared directory",
       [](const TempDir& d) {
         Own(d, "mine", kNobody);
         Link(d, d / "open/DOOR.SYS", "mine/DOOR.SYS", kNobody);
       },
       "mine/DOOR.SYS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("open/DOOR.SYS", "COM1:\r\n");
    dir.Write("shared/.keep", "");
    dir.Write("mine/.keep", "");
    ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
    c.make(dir);
    const std::string path = dir / c.path;
    if (c.target.empty()) {
      try {
        FollowTrustedLinks(path);
        ADD_FAILURE() << "followed";
      } catch (const Fault& fault) {
        EXPECT_EQ(fault.error_number(), kPermissionDenied);
      }
    } else {
      EXPECT_EQ(FollowTrustedLinks(path), dir / c.target);
    }
  }
}

// The door's own user may follow its own links in a shared directory.
TEST(FollowTrustedLinksTest, TheFollowersOwnLinkInASharedDirectoryIsFollowed) {
  TempDir dir;
  dir.Write("open/DOOR.SYS", "COM1:\r\n");
  dir.Write("shared/.keep", "");
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
  ASSERT_EQ(symlink((dir / "open").c_str(), (dir / "shared/bbs").c_str()), 0);
  EXPECT_EQ(FollowTrustedLinks(dir / "shared/bbs/DOOR.SYS"),
            dir / "open/DOOR.SYS");
}

// What FollowTrustedLinks walked is what is opened: a path it gave holds no
// link, and one that holds a link when it is opened (a directory on the way
// or the file renamed and a link put in its place by whoever may rename
// there) is refused instead of followed, as the kernel's own walk would
// follow it. A link the walk itself takes still works.
TEST(OpenRegularFileWithoutLinksTest, ALinkPutOnTheWayAfterTheWalkIsRefused) {
  TempDir dir;
  dir.Write("real/DOOR.SYS", "COM1:\r\n");
  ASSERT_EQ(symlink("real", (dir / "swapped").c_str()), 0);
  ASSERT_EQ(symlink("DOOR.SYS", (dir / "real/LINKED.SYS").c_str()), 0);
  const std::string through_dir = dir / "swapped/DOOR.SYS";
  // The kernel's walk follows the directory's link.
  close(OpenRegularFile(through_dir, O_RDONLY));
  for (const std::string& path : {through_dir, dir / "real/LINKED.SYS"}) {
    SCOPED_TRACE(path);
    try {
      close(OpenRegularFileWithoutLinks(path, O_RDONLY));
      ADD_FAILURE() << "opened through a link";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.error_number(), kPathFileAccessError);
      EXPECT_EQ(fault.reason(), kLinkOnTheWayReason);
    }
    close(OpenRegularFileThroughTrustedLinks(path, O_RDONLY));
  }
  EXPECT_EQ(OpenDirectoryWithoutLinks(dir / "swapped"), -1);
  EXPECT_EQ(errno, ELOOP);
  const int real = OpenDirectoryWithoutLinks(dir / "real");
  EXPECT_GE(real, 0);
  close(real);
}

// Root's new file in another user's directory goes to that user; what may
// have taken its name meanwhile does not: a link (not followed), or a hard
// link to a file of root's elsewhere, which would give that file away.
TEST(GiveToDirectoryOwnerTest, GivesAwayOnlyTheFileItselfWithItsOneName) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files for others";
  TempDir dir;
  dir.Write("node/NEW.DAT", "");
  dir.Write("roots/SECRET", "");
  Own(dir, "node", kNobody);
  ASSERT_EQ(link((dir / "roots/SECRET").c_str(), (dir / "node/HARD").c_str()),
            0);
  ASSERT_EQ(symlink("../roots/SECRET", (dir / "node/SOFT").c_str()), 0);
  auto owner = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(lstat((dir / name).c_str(), &st), 0) << name;
    return st.st_uid;
  };
  for (const char* name : {"NEW.DAT", "HARD", "SOFT"}) {
    GiveToDirectoryOwner(dir / (std::string("node/") + name));
  }
  EXPECT_EQ(owner("node/NEW.DAT"), kNobody);
  EXPECT_EQ(owner("roots/SECRET"), 0u);
  EXPECT_EQ(owner("node/SOFT"), 0u);
}

// The names in `path` with their sizes.
std::map<std::string, off_t> Listing(const std::string& path) {
  std::map<std::string, off_t> names;
  DIR* d = opendir(path.c_str());
  while (dirent* e = readdir(d)) {
    struct stat st {};
    lstat((path + "/" + e->d_name).c_str(), &st);
    names[e->d_name] = st.st_size;
  }
  closedir(d);
  return names;
}

// The probe answers as the open itself then does (the same fault, or none),
// and leaves the directory as it was: no file made, none changed.
TEST(ProbeOpenRegularFileTest, AnswersAsTheOpenDoesAndChangesNothing) {
  TempDir dir;
  dir.Write("log", "a line\r\n");
  dir.Write("target", "");
  dir.Write("sub/.keep", "");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT;
  const struct Case {
    const char* name;
    std::string path;
    int flags;
    std::optional<int> error;
  } cases[] = {
      {"a regular file", dir / "log", kAppend, std::nullopt},
      {"one to read", dir / "log", O_RDONLY, std::nullopt},
      {"a missing file it may make", dir / "new", kAppend, std::nullopt},
      {"a missing file it would not make", dir / "new", O_RDWR, kFileNotFound},
      {"a symbolic link", dir / "link", kAppend, kPathFileAccessError},
      {"a FIFO, never waited on", dir / "fifo", kAppend, kPathFileAccessError},
      {"a FIFO opened both ways", dir / "fifo", O_RDWR | O_CREAT,
       kPathFileAccessError},
      {"a directory", dir / "sub", O_RDWR | O_CREAT, kPathFileAccessError},
      {"a device, which the probe leaves unopened", "/dev/null", kAppend,
       kPathFileAccessError},
      {"in a directory that is not there", dir / "gone/log", kAppend,
       kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Listing(dir.path());
    const std::optional<Fault> probed = ProbeOpenRegularFile(c.path, c.flags);
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(
        probed ? std::optional<int>(probed->error_number()) : std::nullopt,
        c.error);
    std::optional<int> opened;
    try {
      close(OpenRegularFile(c.path, c.flags));
    } catch (const Fault& fault) {
      opened = fault.error_number();
    }
    EXPECT_EQ(opened, c.error);
    unlink((dir / "new").c_str());
  }
}

// A full disk (here the file size limit, which fails a write as a full disk
// does) shows whether the file is there or not; a directory that takes no
// new file only for a file that is not there.
TEST(ProbeOpenRegularFileTest, AFullDiskAndAClosedDirectoryShow) {
  TempDir dir;
  dir.Write("log", "");
  constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT;
  auto probe = [&](const std::string& name, int flags) {
    const std::optional<Fault> fault = ProbeOpenRegularFile(dir / name, flags);
    return fault ? fault->error_number() : 0;
  };
  EXPECT_EQ(InChild([&] {
              signal(SIGXFSZ, SIG_IGN);
              rlimit limit{0, 0};
              setrlimit(RLIMIT_FSIZE, &limit);
              return probe("log", kAppend) == kDiskFull &&
                     probe("new", kAppend) == kDiskFull &&
                     probe("log", O_RDONLY) == 0;
            }),
            1);
  ASSERT_EQ(chmod((dir / "log").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_EQ(InUnprivilegedChild([&] {
              return probe("log", kAppend) == 0 &&
                     probe("new", kAppend) == kPermissionDenied;
            }),
            1);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

}  // namespace
}  // namespace qorvetta
