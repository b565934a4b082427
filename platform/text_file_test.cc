/*
 * Runs the line reader, the whole-file reader, the appender and the checked replace against real
 * files in temporary directories. Expected failures are compared as error numbers, which FaultOf
 * takes from the thrown Fault. Cases that need a file-size limit or a user without root's
 * privileges run in a forked child, whose exit code brings the number back. The replace tests
 * record a file's identity through Read and pass it to ReplaceTextFile, so that a test can change
 * what the name leads to in between.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/fault.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/test_child.h"

namespace qorvetta {
namespace {

using Lines = std::vector<std::string>;

// The error number of the Fault that `body` throws, 0 when none.
int FaultOf(const std::function<void()>& body) {
  // Only a Fault becomes a number; an exception of another type passes through to the caller.
  try {
    body();
  } catch (const Fault& f) {
    return f.error_number();
  }
  return 0;
}

// stat() follows a link, so this is the target's mode; the mask drops the file type, and the
// result compares directly with a value such as 0640.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The file at `path` as a reader records it.
FileIdentity Read(const std::string& path) {
  // The reader is a temporary and closes its descriptor at the end of this statement; the identity
  // is a value that outlives it.
  return TextReader(path, LinkRule::kTrustedOnly).identity();
}

// Only CR followed by LF counts as one end. In the LF CR case the LF ends "a" and the CR then ends
// an empty line, which gives "a", "", "b"; the empty lines case holds CR LF, CR LF, LF and CR,
// hence four lines.
TEST(TextReaderTest, SplitsLinesAtEveryLineEnd) {
  struct Case {
    const char* name;
    // A std::string with an explicit length can hold the NUL of the last case. The literals below
    // are split after the Ctrl-Z because a hex escape would take a following b or c as another
    // digit.
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"Ctrl-Z after a line",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z inside a line",
       "ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"only Ctrl-Z", "\x1a", {}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"other bytes kept",
       std::string("\t\0\xff x", 5),
       {std::string("\t\0\xff x", 5)}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("f.txt", c.bytes);
    EXPECT_EQ(ReadTextLines(dir / "f.txt"), c.lines);
    // The same lines appended one after the other, none at the end.
    TextReader reader(dir / "f.txt");
    // The leading mark shows that AppendLine adds to what the string already holds instead of
    // replacing it.
    std::string joined = "<";
    size_t count = 0;
    while (reader.AppendLine(joined)) ++count;
    std::string want = "<";
    for (const std::string& line : c.lines) want += line;
    EXPECT_EQ(joined, want);
    // The joined text cannot show empty lines, so they are counted: four of them leave it
    // unchanged.
    EXPECT_EQ(count, c.lines.size());
  }
}

TEST(TextReaderTest, LineEndsSplitAcrossReadsAreOneLineEnd) {
  TempDir dir;
  // CR as the last byte of the first read, its LF the first of the next.
  std::string first(64 * 1024 - 1, 'x');
  // The first read asks for 65536 bytes and gets 65535 x's and the CR. NextLine has to fill the
  // buffer again before it can tell CR from CR LF; otherwise the LF would come back as an empty
  // line before "next".
  dir.Write("f.txt", first + "\r\nnext\r\n");
  EXPECT_EQ(ReadTextLines(dir / "f.txt"), (Lines{first, "next"}));
}

TEST(TextReaderTest, ReportsHowTheFirstLineEnded) {
  const std::string split(64 * 1024 - 1, 'x');  // CR ends the first read
  struct Case {
    std::string bytes;
    std::string line_end;  // "kept" when no line ended
  } cases[] = {
      {"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\n"},       {"a\rb\r\n", "\r"},
      {"\n", "\n"},         {"no end", "kept"},       {"a\x1a\r\n", "kept"},
      {"", "kept"},         {split + "\r\n", "\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Cut short so that a failure in the 64 KiB case does not print the whole line.
    SCOPED_TRACE(c.bytes.substr(0, 12));
    dir.Write("f.txt", c.bytes);
    // A value that is no line end, so that a string left alone can be told from one that was set.
    std::string line_end = "kept";
    ReadTextLines(dir / "f.txt", -1, &line_end);
    EXPECT_EQ(line_end, c.line_end);
  }
}

TEST(TextReaderTest, ReadsAMegabyteLineWhole) {
  TempDir dir;
  std::string big(1 << 20, 'n');
  // The line spans many 64 KiB reads; one differing byte lets the comparison notice the first
  // piece being moved or repeated.
  big[12345] = 'q';
  dir.Write("f.txt", big + "\r\nend");
  EXPECT_EQ(ReadTextLines(dir / "f.txt"), (Lines{big, "end"}));
}

TEST(TextReaderTest, ReadingPastTheEndIsInputPastEnd) {
  TempDir dir;
  dir.Write("f.txt", "1\r\n2\r\n\x1a");
  TextReader reader(dir / "f.txt");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLineOrFault(), "1");
  EXPECT_EQ(reader.ReadLineOrFault(), "2");
  // True before any read has failed: AtEnd() looks at the next unread byte and finds the Ctrl-Z.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(FaultOf([&] { reader.ReadLineOrFault(); }), kInputPastEnd);
  EXPECT_FALSE(reader.ReadLine());
}

TEST(TextReaderTest, KeepsItsPlaceBetweenCalls) {
  TempDir dir;
  dir.Write("door.cfg", "a\nb\nc\nd\ne\n");
  TextReader reader(dir / "door.cfg");
  EXPECT_EQ(reader.ReadLineOrFault(), "a");
  // This call opens a reader of its own, which starts at the first line and leaves the other
  // reader's position alone.
  EXPECT_EQ(ReadTextLines(dir / "door.cfg", 2), (Lines{"a", "b"}));
  EXPECT_EQ(reader.ReadLineOrFault(), "b");
}

TEST(TextFileFaultTest, BadPathsAreFaultsWithTheDoorsNumbers) {
  TempDir dir;
  dir.Write("file", "x");
  dir.Write("sub/x", "x");
  struct Case {
    const char* name;
    std::string path;
    int read_error;
    int append_error;  // appending creates a missing file
  } cases[] = {
      {"missing file", dir / "missing", kFileNotFound, 0},
      {"missing directory", dir / "nodir/file", kFileNotFound, kFileNotFound},
      {"through a file", dir / "file/x", kPathNotFound, kPathNotFound},
      {"a directory", dir / "sub", kPathFileAccessError, kPathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FaultOf([&] { TextReader r(c.path); }), c.read_error);
    EXPECT_EQ(FaultOf([&] { ReadWholeFile(c.path); }), c.read_error);
    // Must come after both reads: for the missing file the appender creates it, and a later read
    // would then find an empty file and no fault.
    EXPECT_EQ(FaultOf([&] { TextAppender a(c.path); }), c.append_error);
  }
  // The empty identity plays no part here: a directory is refused before identities are compared,
  // and file/x fails before there is a file to compare.
  EXPECT_EQ(FaultOf([&] { ReplaceTextFile(dir / "sub", "x\r\n", {}); }),
            kPathFileAccessError);
  EXPECT_EQ(FaultOf([&] { ReplaceTextFile(dir / "file/x", "x\r\n", {}); }),
            kPathNotFound);
  EXPECT_EQ(dir.Read("file"), "x");
}

// The files the sysop names are read through any link, but a FIFO or a
// device in their place is refused at once instead of holding open().
TEST(TextFileFaultTest, ReadersFollowLinksButTakeOnlyRegularFiles) {
  TempDir dir;
  dir.Write("IM.LOG", "NMBR = 5551234567\r\n");
  ASSERT_EQ(symlink("IM.LOG", (dir / "linked.log").c_str()), 0);
  mkfifo((dir / "fifo.log").c_str(), 0644);
  EXPECT_EQ(ReadTextLines(dir / "linked.log"), (Lines{"NMBR = 5551234567"}));
  // Nobody writes to the FIFO, so a plain blocking open would not return, and /dev/zero has no end
  // for ReadWholeFile to reach.
  for (const std::string& path : {dir / "fifo.log", std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FaultOf([&] { TextReader r(path); }), kPathFileAccessError);
    EXPECT_EQ(FaultOf([&] { ReadWholeFile(path); }), kPathFileAccessError);
  }
}

TEST(TextReaderTest, RewindReadsTheSameFileAgain) {
  TempDir dir;
  dir.Write("QOROK.TXT", "one\r\ntwo\r\n");
  TextReader reader(dir / "QOROK.TXT", LinkRule::kTrustedOnly);
  EXPECT_EQ(reader.ReadLineOrFault(), "one");
  dir.Write("new", "replaced\n");  // a new file under the old name
  ASSERT_EQ(rename((dir / "new").c_str(), (dir / "QOROK.TXT").c_str()), 0);
  // Rewind seeks on the open descriptor, which still holds the old file after the rename; opening
  // the path again would give "replaced".
  reader.Rewind();
  EXPECT_EQ(reader.ReadLineOrFault(), "one");
  EXPECT_EQ(reader.ReadLineOrFault(), "two");
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextFileFaultTest, UnreadableFileIsPermissionDenied) {
  TempDir dir;
  dir.Write("secret", "x");
  // Lets the unprivileged child pass through the directory, so that the refusal comes from the
  // file's own mode.
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "secret").c_str(), 0);
  const std::string path = dir / "secret";
  EXPECT_EQ(InUnprivilegedChild(
                [&] { return FaultOf([&] { ReadTextLines(path); }); }),
            kPermissionDenied);
}

TEST(ReplaceTextFileTest, WritesTheBytesAndKeepsTheModeBits) {
  TempDir dir;
  dir.Write("DOOR.SYS", "old\n");
  chmod((dir / "DOOR.SYS").c_str(), 0640);
  ReplaceTextFile(dir / "DOOR.SYS", "COM1:\r\n\nSYSOP\r",
                  Read(dir / "DOOR.SYS"));
  EXPECT_EQ(dir.Read("DOOR.SYS"), "COM1:\r\n\nSYSOP\r");
  // The temporary file is created with mode 0600, so 0640 here shows that the old bits were copied
  // to it before the rename.
  EXPECT_EQ(ModeOf(dir / "DOOR.SYS"), 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ReplaceTextFileTest, FollowsALinkOfTheTargetsOwner) {
  TempDir dir;
  dir.Write("real.sys", "old\r\n");
  ASSERT_EQ(symlink("real.sys", (dir / "DOOR.SYS").c_str()), 0);
  ReplaceTextFile(dir / "DOOR.SYS", "new\r\n", Read(dir / "DOOR.SYS"));
  // The new file must be renamed over real.sys; a rename over DOOR.SYS would have put a regular
  // file in the link's place.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "DOOR.SYS"));
  EXPECT_EQ(dir.Read("real.sys"), "new\r\n");
}

// Whatever the name leads to at write time, only the file read is written,
// and everything is left as it was otherwise.
TEST(ReplaceTextFileTest, WritesOnlyTheFileThatWasRead) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> change;  // after the read
    int error;
  } cases[] = {
      {"replaced by another file",
       [](const TempDir& d) {
         // Written while the file that was read still exists, so it has an inode of its own.
         d.Write("other", "other\r\n");
         rename((d / "other").c_str(), (d / "DOOR.SYS").c_str());
       },
       kPermissionDenied},
      {"replaced by a link to another file",
       [](const TempDir& d) {
         unlink((d / "DOOR.SYS").c_str());
         // The link and its target have the same owner, so the link is followed; the refusal comes
         // from victim not being the file that was read.
         EXPECT_EQ(symlink("victim", (d / "DOOR.SYS").c_str()), 0);
       },
       kPermissionDenied},
      {"replaced by a FIFO",
       [](const TempDir& d) {
         unlink((d / "DOOR.SYS").c_str());
         mkfifo((d / "DOOR.SYS").c_str(), 0644);
       },
       kPathFileAccessError},
      {"gone", [](const TempDir& d) { unlink((d / "DOOR.SYS").c_str()); },
       kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("DOOR.SYS", "read\r\n");
    dir.Write("victim", "victim\r\n");
    const FileIdentity read = Read(dir / "DOOR.SYS");
    c.change(dir);
    EXPECT_EQ(
        FaultOf([&] { ReplaceTextFile(dir / "DOOR.SYS", "x\r\n", read); }),
        c.error);
    EXPECT_EQ(dir.Read("victim"), "victim\r\n");
    // Skips the FIFO and the missing file, which have no content to compare.
    if (std::filesystem::is_regular_file(dir / "DOOR.SYS")) {
      EXPECT_NE(dir.Read("DOOR.SYS"), "x\r\n");
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      // Temporary names begin with a dot, and no file made by this test does.
      EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left";
    }
  }
}

// A link that another user made to a file not theirs is refused, for reading
// and writing alike; one that the file's owner made is followed.
TEST(ReplaceTextFileTest, RefusesALinkOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a link for another";
  TempDir dir;
  dir.Write("victim", "root's own\r\n");
  const std::string link = dir / "DOOR.SYS";
  ASSERT_EQ(symlink("victim", link.c_str()), 0);
  // Recorded while the link is still followed, so that the later refusal is due to the link's
  // owner and not to a wrong identity.
  const FileIdentity read = Read(link);  // root's own link
  // lchown changes the link itself; chown would change victim.
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  EXPECT_EQ(FaultOf([&] { Read(link); }), kPermissionDenied);
  EXPECT_EQ(FaultOf([&] { ReplaceTextFile(link, "x\r\n", read); }),
            kPermissionDenied);
  EXPECT_EQ(dir.Read("victim"), "root's own\r\n");
  // The same user's link to that user's file is fine.
  ASSERT_EQ(lchown((dir / "victim").c_str(), 65534, 65534), 0);
  // The identity recorded earlier still fits, since a change of owner does not make victim another
  // file.
  ReplaceTextFile(link, "x\r\n", read);
  EXPECT_EQ(dir.Read("victim"), "x\r\n");
}

TEST(ReplaceTextFileTest, FailurePartWayLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string old_bytes = "keep me\r\n";
  dir.Write("DOOR.SYS", old_bytes);
  const std::string path = dir / "DOOR.SYS";
  // A file-size limit makes the write of the new file fail part-way.
  const int error = InChild([&] {
    // With the signal ignored a write at the limit fails with an error; its default action would
    // kill the child.
    signal(SIGXFSZ, SIG_IGN);
    // The first write stores 4096 of the 10000 bytes and the next one fails. The hard limit is
    // lowered too, which an unprivileged process cannot undo, so this belongs in a child.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return FaultOf(
        [&] { ReplaceTextFile(path, std::string(10000, 'x'), Read(path)); });
  });
  EXPECT_EQ(error, kDiskFull);
  EXPECT_EQ(dir.Read("DOOR.SYS"), old_bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "temporary file left behind";
}

TEST(ReplaceTextFileTest, RewritesInPlaceWhereTheDirectoryTakesNoNewFile) {
  TempDir dir;
  // Longer than its replacement on purpose: 27 bytes against 7, so without the cut to size 20 old
  // bytes would remain.
  dir.Write("DOOR.SYS", "a much longer old content\r\n");
  chmod((dir / "DOOR.SYS").c_str(), 0666);
  // The child may write the file but cannot create one beside it, which sends ReplaceTextFile to
  // its in-place path.
  chmod(dir.path().c_str(), 0555);
  const std::string path = dir / "DOOR.SYS";
  // The double negation turns "has a fault" into exit code 1 and "no fault" into 0.
  EXPECT_EQ(InUnprivilegedChild([&] { return !!ProbeReplaceTextFile(path); }),
            0);
  EXPECT_EQ(
      InUnprivilegedChild([&] {
        return FaultOf([&] { ReplaceTextFile(path, "short\r\n", Read(path)); });
      }),
      0);
  EXPECT_EQ(dir.Read("DOOR.SYS"), "short\r\n");
  EXPECT_EQ(ModeOf(path), 0666u);
}

TEST(ReplaceTextFileTest, ReadOnlyFileIsKeptInAWritableDirectory) {
  TempDir dir;
  dir.Write("DOOR.SYS", "keep me\r\n");
  chmod((dir / "DOOR.SYS").c_str(), 0444);
  // Here a temporary file and a rename would both succeed, so the refusal has to come from the
  // check on the file itself.
  chmod(dir.path().c_str(), 0777);
  const std::string path = dir / "DOOR.SYS";
  // The probe says so beforehand, as the write-back's own fault does.
  EXPECT_EQ(InUnprivilegedChild([&] {
              const std::optional<Fault> fault = ProbeReplaceTextFile(path);
              return fault ? fault->error_number() : 0;
            }),
            kPermissionDenied);
  EXPECT_EQ(
      InUnprivilegedChild([&] {
        return FaultOf([&] { ReplaceTextFile(path, "new\r\n", Read(path)); });
      }),
      kPermissionDenied);
  EXPECT_EQ(dir.Read("DOOR.SYS"), "keep me\r\n");
}

TEST(TextAppenderTest, CreatesThenAppendsCrLfLines) {
  TempDir dir;
  {
    // The inner scope closes this appender, so the second one opens an existing file and must add
    // to it.
    TextAppender log(dir / "QORLOG.1");
    log.WriteLine("first");
  }
  EXPECT_EQ(
      ModeOf(dir / "QORLOG.1"), 0644u & ~[] {
        // The umask can be read only by setting it, so it is put back at once. With a umask of 077
        // the expected mode would be 0600.
        mode_t m = umask(0);
        umask(m);
        return m;
      }());
  TextAppender log(dir / "QORLOG.1");
  log.WriteLine("second");
  log.WriteLine("");
  log.Close();
  EXPECT_FALSE(log.is_open());
  EXPECT_EQ(FaultOf([&] { log.WriteLine("late"); }), kBadFileNumber);
  EXPECT_EQ(dir.Read("QORLOG.1"), "first\r\nsecond\r\n\r\n");
}

TEST(TextAppenderTest, FullDiskIsDiskFull) {
  TempDir dir;
  const std::string path = dir / "QORLOG.1";
  EXPECT_EQ(InChild([&] {
              signal(SIGXFSZ, SIG_IGN);
              // A limit of zero still lets the constructor create the empty file; the first byte
              // written is what fails.
              rlimit limit{0, 0};
              setrlimit(RLIMIT_FSIZE, &limit);
              TextAppender log(path);
              return FaultOf([&] { log.WriteLine("x"); });
            }),
            kDiskFull);
}

// A log that has been turned into a link, a FIFO or a device is refused at
// once: nothing is appended through it and the open never waits.
TEST(TextAppenderTest, RefusesAnythingButARegularFile) {
  TempDir dir;
  dir.Write("victim", "victim\r\n");
  ASSERT_EQ(symlink("victim", (dir / "QORLOG.1").c_str()), 0);
  // A dangling link: creating a file through it would make "nowhere", which the last check rules
  // out.
  ASSERT_EQ(symlink("nowhere", (dir / "QORLOG.2").c_str()), 0);
  mkfifo((dir / "QORLOG.3").c_str(), 0644);
  for (const std::string& path : {dir / "QORLOG.1", dir / "QORLOG.2",
                                  dir / "QORLOG.3", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FaultOf([&] { TextAppender log(path); }), kPathFileAccessError);
  }
  EXPECT_EQ(dir.Read("victim"), "victim\r\n");
  EXPECT_FALSE(dir.Exists("nowhere"));
}

TEST(ReadWholeFileTest, ReturnsEveryByte) {
  TempDir dir;
  // The length of 6 keeps the NUL and the b after it. Unlike TextReader, ReadWholeFile gives no
  // meaning to line ends or Ctrl-Z.
  const std::string bytes("a\r\n\x1a\0b", 6);
  dir.Write("USERS", bytes);
  EXPECT_EQ(ReadWholeFile(dir / "USERS"), bytes);
}

}  // namespace
}  // namespace qorvetta
