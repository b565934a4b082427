/*
 * Checks name resolution against real temporary directories: exact and case-blind matches, drives,
 * relative names, missing components, and files as against directories. Each fixture test starts
 * from a fresh tree, adds files where it needs them, and compares the result with the spelling on
 * disk. The last test covers the case functions alone, without the fixture.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/test_child.h"

namespace qorvetta {
namespace {

// The names on disk mix upper and lower case, so a path that merely echoes the wrong spelling
// cannot pass. Drive C stands for the same directory, so names with and without a drive reach the
// same files.
class DosNamesTest : public ::testing::Test {
 protected:
  DosNamesTest() {
    dir_.Write("Door.Sys", "x");
    dir_.Write("Nodes/Node1/CALLINFO.BBS", "x");
    env_.Set("LINTEL_DRIVE_C", dir_.path());
  }

  TempDir dir_;
  MapEnvironment env_;
};

// The expected paths show what is rewritten: doubled separators and "." vanish, ".." stays, and a
// component found on disk takes its spelling there.
TEST_F(DosNamesTest, ResolvesEachComponentWithoutRegardToCase) {
  const std::string base = dir_.path();
  struct Case {
    std::string dos_name;
    std::string expected;
  } cases[] = {
      {base + "/Door.Sys", base + "/Door.Sys"},
      {base + "/DOOR.SYS", base + "/Door.Sys"},
      {base + "\\door.sys", base + "/Door.Sys"},
      {base + "\\NODES\\node1\\callinfo.bbs",
       base + "/Nodes/Node1/CALLINFO.BBS"},
      {base + "//nodes/./NODE1//CallInfo.bbs",
       base + "/Nodes/Node1/CALLINFO.BBS"},
      {base + "/nodes/node1/../NODE1/callinfo.bbs",
       base + "/Nodes/Node1/../Node1/CALLINFO.BBS"},
      {"C:\\NODES\\NODE1\\CALLINFO.BBS", base + "/Nodes/Node1/CALLINFO.BBS"},
      {"c:door.sys", base + "/Door.Sys"},
      {"C:\\", base},
      // A missing component and the rest keep the door's spelling.
      {base + "/QORUSED.DAT", base + "/QORUSED.DAT"},
      {base + "/nodes/NEW\\QORLOG.1", base + "/Nodes/NEW/QORLOG.1"},
      // Through a regular file nothing matches; the open reports the fault.
      {base + "/door.sys/X", base + "/Door.Sys/X"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name);
    EXPECT_EQ(ResolveDosName(c.dos_name, env_), c.expected);
  }
}

TEST_F(DosNamesTest, UnsetDriveIsTheRoot) {
  MapEnvironment empty;
  // With no variable set, drive D is "/", so this relies on the system having a /tmp and no /TMP.
  EXPECT_EQ(ResolveDosName("D:\\TMP", empty), "/tmp");
  EXPECT_EQ(ResolveDosName("d:/", empty), "/");
}

TEST_F(DosNamesTest, RelativeNamesAreTakenFromTheCurrentDirectory) {
  TempDir cwd(/*enter=*/true);
  cwd.Write("upgrade.bat", "x");
  EXPECT_EQ(ResolveDosName("Upgrade.bat", env_), "upgrade.bat");
  EXPECT_EQ(ResolveDosName("QORUSED.DAT", env_), "QORUSED.DAT");
  EXPECT_EQ(ResolveDosName(".\\UPGRADE.BAT", env_), "upgrade.bat");
  EXPECT_TRUE(DosFileExists("UPGRADE.BAT", env_));
}

TEST_F(DosNamesTest, ExactSpellingWinsElseFirstInByteOrder) {
  dir_.Write("log/qorlog.1", "lower");
  dir_.Write("log/QorLog.1", "mixed");
  dir_.Write("log/QORLOG.1", "upper");
  const std::string log = dir_ / "log";
  EXPECT_EQ(ResolveDosName(log + "/qorlog.1", env_), log + "/qorlog.1");
  EXPECT_EQ(ResolveDosName(log + "/QorLog.1", env_), log + "/QorLog.1");
  // "QORLOG.1" < "QorLog.1" < "qorlog.1" in byte order.
  EXPECT_EQ(ResolveDosName(log + "/qORLOG.1", env_), log + "/QORLOG.1");
}

// A directory the sysop names is a POSIX path: only the name in it is
// matched without regard to case.
TEST_F(DosNamesTest, ANameInAGivenDirectoryIsMatchedAloneWithoutCase) {
  // The backslash is part of one directory's name here. ResolveDosName would split it into A and
  // B; ResolveDosNameIn leaves the directory untouched.
  dir_.Write("A\\B/qorused.dat", "x");
  const std::string odd = dir_ / "A\\B";
  EXPECT_EQ(ResolveDosNameIn(odd, "QORUSED.DAT"), odd + "/qorused.dat");
  EXPECT_EQ(ResolveDosNameIn(odd, "QORUSED.LOG"), odd + "/QORUSED.LOG");
  EXPECT_EQ(ResolveDosNameIn(dir_.path() + "/", "DOOR.SYS"), dir_ / "Door.Sys");
  TempDir cwd(/*enter=*/true);
  cwd.Write("QorUsed.Dat", "x");
  EXPECT_EQ(ResolveDosNameIn("", "QORUSED.DAT"), "QorUsed.Dat");
}

TEST_F(DosNamesTest, ExistenceChecksTellFilesFromDirectories) {
  EXPECT_TRUE(DosFileExists("C:\\DOOR.SYS", env_));
  EXPECT_FALSE(DosFileExists("C:\\NODES", env_));
  EXPECT_EQ(FindDosFile("C:\\NODES", env_), dir_ / "Nodes");
  EXPECT_FALSE(FindDosFile("C:\\MISSING.SYS", env_));
  // DOOR.SYS is a regular file, so stat on a path through it fails.
  EXPECT_FALSE(DosFileExists("C:\\DOOR.SYS\\X", env_));
  EXPECT_FALSE(DosFileExists("", env_));
}

TEST_F(DosNamesTest, RegularFileSearchGivesThePathOfAFileOnly) {
  EXPECT_EQ(FindDosRegularFile("c:\\door.sys", env_), dir_ / "Door.Sys");
  EXPECT_FALSE(FindDosRegularFile("C:\\NODES", env_));
  EXPECT_FALSE(FindDosRegularFile("C:\\MISSING.SYS", env_));
}

TEST_F(DosNamesTest, UnlistableDirectoryStillFindsTheExactSpelling) {
  dir_.Write("locked/File.txt", "x");
  chmod(dir_.path().c_str(), 0755);
  chmod((dir_ / "locked").c_str(), 0111);  // may be entered, not listed
  const std::string locked = dir_ / "locked";
  // Root is not held back by mode bits, hence the unprivileged child. lstat finds the exact name;
  // the other spelling needs opendir, which fails, so it stays as given.
  const int result = InUnprivilegedChild([&] {
    const bool exact =
        ResolveDosName(locked + "/File.txt", env_) == locked + "/File.txt";
    const bool as_spelled =
        ResolveDosName(locked + "/FILE.TXT", env_) == locked + "/FILE.TXT";
    return exact && as_spelled ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

TEST(CaseTest, ChangesAsciiLettersOnly) {
  // "{" comes right after "z", and "@" and "[" stand on either side of A to Z, so a range that is
  // off by one shows up.
  EXPECT_EQ(UpperCase("abc xyz\x82\xe9{}"), "ABC XYZ\x82\xe9{}");
  EXPECT_EQ(LowerCase("ABC XYZ\x90@[]"), "abc xyz\x90@[]");
}

}  // namespace
}  // namespace qorvetta
