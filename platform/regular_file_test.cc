#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"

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

}  // namespace
}  // namespace qorvetta
