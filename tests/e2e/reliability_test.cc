// The door under a line that goes away, a disk that fills, files it may not
// write and a caller who sends garbage: every run ends with exit code 0, the
// drop file written back once and whole (or, after a fault, left as it was
// with the fault in LINTEL.ERR), and nothing of the door left running.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"
#include "tests/e2e/write_watch.h"
#include "tests/fakes/lock_holder.h"
#include "tests/fakes/node_fixture.h"
#include "tests/fixtures/pcboard_test_fixture.h"

namespace qorvetta {
namespace {

using namespace std::string_literals;

// The 79 dashes that close a verified run's log. kVerifiedLog further down copies this string
// while statics are initialised, which works because definitions in one file are initialised from
// top to bottom, so this one has to stay above it.
const std::string kSeparator(79, '-');

class ReliabilityTest : public OnStandardNode<> {
 protected:
  // The activity log after its two opening lines.
  std::vector<std::string> LogBody() {
    std::vector<std::string> lines = node_.ReadLines("QORLOG.1");
    // EXPECT is used because the ASSERT macros need a function returning void. The size is
    // therefore tested again on the next line, so that a log of fewer than two lines gives an
    // empty body instead of an index past its end.
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return {};
    EXPECT_EQ(lines[1], "Caller: JOHN Q PUBLIC");
    // A log holding just the two opening lines gives an empty body, which is what a run with no
    // number entered is compared with.
    return {lines.begin() + 2, lines.end()};
  }
};

// --- The caller hangs up ----------------------------------------------------

enum class Moment {
  kBannerPrompt,
  kIntroductionPrompt,
  kNumberPrompt,
  // The one moment that needs a different node file: the test writes a long QORVETTA.TXT before
  // the door starts.
  kLongFile,
  // The one moment at which the number is already in the register when the line drops, so its
  // checks at the end differ from the rest.
  kGoodbye,
  kChat,
  kRegisterBusy,  // waiting for another process's lock on QORUSED.DAT
};

// The name becomes the last part of the test's name, so it must be unique among the cases and made
// of letters, digits and underscores.
struct HangUpCase {
  const char* name;
  Moment moment;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because ReliabilityTest is already a test
// fixture; TestWithParam would bring in a second testing::Test base.
class HangUpTest : public ReliabilityTest,
                   public ::testing::WithParamInterface<HangUpCase> {};

// One body serves every moment: prepare the node, steer the door until its output proves that it
// has reached the moment, drop the line, then check the exit, the drop file, the sysop's console
// and the register. A failed ASSERT in the switch leaves the test before the line is dropped.
TEST_P(HangUpTest, DropFileIsWrittenBackOnceAndTheDoorEnds) {
  const Moment moment = GetParam().moment;
  if (moment == Moment::kLongFile) {
    node_.dir.Write("QORVETTA.TXT", LongAnimation());
  }
  // The watch starts before the door does, so that it covers the whole run and a write during
  // start-up would count as well.
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  ASSERT_TRUE(watch.ok());
  DoorProcess::Options o = Options();
  // The console needs a terminal here for two reasons: the chat case presses F10 on it, and the
  // "Carrier lost" notice is read from it.
  o.console_on_pty = true;
  std::optional<LockHolder> other;
  // The lock must be held before the door comes to the register. It sits in an optional so that
  // the other moments run with no lock at all, and it is kept until it is released near the end of
  // the test.
  if (moment == Moment::kRegisterBusy) other.emplace(node_.dir / "QORUSED.DAT");
  DoorProcess door(o);

  switch (moment) {
    case Moment::kBannerPrompt:
      ASSERT_TRUE(door.WaitFor("to Continue")) << door.line_output();
      break;
    case Moment::kIntroductionPrompt:
      Continue(door);
      // The banner ends with the same "to Continue" words, so the introduction's own text is
      // awaited first; the prompt alone would not tell the two screens apart.
      ASSERT_TRUE(door.WaitFor("Type your number"));
      ASSERT_TRUE(door.WaitFor("to Continue"));
      break;
    case Moment::kNumberPrompt:
      RunToNumberPrompt(door);
      // Three digits and no Enter: the entry is unfinished when the line drops, so the register
      // must not come into being.
      door.Type("555");
      ASSERT_TRUE(door.WaitForText("555")) << Tail(door);
      break;
    case Moment::kLongFile:
      Continue(door);
      // Seeing this line shows that the file is being sent. The hang-up then falls in the middle
      // of it, which the output size check below relies on: less than half of the file may have
      // gone out.
      ASSERT_TRUE(door.WaitFor("Line 100050 ")) << door.line_output();
      break;
    case Moment::kGoodbye:
      RunToNumberPrompt(door);
      door.Type("5551234567");
      ASSERT_TRUE(door.WaitFor("You are verified!"));
      ASSERT_TRUE(door.WaitFor("to Continue"));
      door.Type("\r");  // the door clears the screen and says goodbye
      break;
    case Moment::kChat:
      RunToNumberPrompt(door);
      // The chat is opened over a number field that is still waiting for input, and the caller's
      // line of chat is left without an Enter, so the hang-up interrupts both.
      door.SysopType(kF10);
      ASSERT_TRUE(door.WaitFor("Sysop CHAT active at"));
      door.Type("are you there");
      ASSERT_TRUE(door.WaitForText("there"));
      break;
    case Moment::kRegisterBusy:
      RunToNumberPrompt(door);
      door.Type("5551234567");
      // This text appears once the number has been entered, while the other process holds the
      // lock. The hang-up has to fall within the ten seconds the door waits for that lock, or the
      // run would end as the fault tested in ARegisterKeptLockedIsAFaultWithNothingAdded.
      ASSERT_TRUE(door.WaitFor("One Moment Please"));
      break;
  }
  door.HangUp();
  // A lost caller is an ordinary end, so the exit code is 0. The files are examined after the
  // exit, when the door can no longer change them.
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(ProcessGroupGone(door));
  ExpectDoorSysWrittenBackOnce(node_, watch);
  if (moment != Moment::kGoodbye) {
    // The sysop is told (the goodbye may have begun before the carrier went).
    EXPECT_TRUE(door.WaitForConsole("Carrier lost ...", 5s))
        << WithoutEscapes(door.console_output());
  }
  if (moment == Moment::kLongFile) {
    // The door stopped at the first byte it could not send.
    EXPECT_LT(door.line_output().size(), LongAnimation().size() / 2);
  }
  // Three outcomes for the register. After the goodbye it holds one record of 15 characters, the
  // ten digits and five spaces. With the lock held elsewhere it stays empty and the upgrade batch
  // leaves no output. At the other moments the file does not exist, because no number was
  // completed.
  if (moment == Moment::kGoodbye) {
    EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  } else if (moment == Moment::kRegisterBusy) {
    // The optional is filled under the same condition above, so it may be dereferenced in this
    // branch and in no other.
    other->Release();
    EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "");
    EXPECT_FALSE(node_.dir.Exists("UPGRADE.OUT"));
  } else {
    EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));
  }
}

// A new Moment needs both an entry here and a case in the switch of the test; with the entry alone
// the line would drop as soon as the door starts.
INSTANTIATE_TEST_SUITE_P(
    Moments, HangUpTest,
    ::testing::Values(HangUpCase{"BannerPrompt", Moment::kBannerPrompt},
                      HangUpCase{"IntroductionPrompt",
                                 Moment::kIntroductionPrompt},
                      HangUpCase{"NumberPrompt", Moment::kNumberPrompt},
                      HangUpCase{"LongFile", Moment::kLongFile},
                      HangUpCase{"Goodbye", Moment::kGoodbye},
                      HangUpCase{"Chat", Moment::kChat},
                      HangUpCase{"RegisterBusy", Moment::kRegisterBusy}),
    [](const ::testing::TestParamInfo<HangUpCase>& p) {
      return std::string(p.param.name);
    });

// --- Files the door cannot write or read ------------------------------------

struct FaultCase {
  // Used as the test's name suffix, with the same limits as HangUpCase::name.
  const char* name;
  // Prepares the node (and the door's options) for the fault.
  std::function<void(NodeFixture&, DoorProcess::Options&)> set_up;
  // When true, the test goes on to the number prompt and enters nothing, so the fault comes up as
  // the door writes the drop file back; the two such cases both expect location 91. When false,
  // the test sends no input and just waits for the door to end.
  bool reaches_the_prompts;  // else the fault ends start-up
  // Checked against LINTEL.ERR together with the location. The same number can come from different
  // steps: 70 is expected for a denied configuration file at 10, a denied drop file at 13 and a
  // denied line device at 21.
  int error_number;
  // Tells the failing step apart. In the table below, faults in opening the caller's line have 21,
  // those of the activity log 101, and those of the general part of the configuration file 10.
  int location;
  // Paths relative to the node directory. They are read after set_up and compared after the run,
  // so they must exist once set_up is done; a case that removes the drop file leaves this list
  // empty.
  std::vector<std::string> kept;  // files that must be as they were
  // The line under the error in LINTEL.ERR, "{dir}" for the node directory.
  std::string cause;
};

// Without this, a failure would dump the bytes of a struct that holds a std::function and strings.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public ReliabilityTest,
                  public ::testing::WithParamInterface<FaultCase> {};

// The order is what makes the checks valid: set_up makes the fault, the kept files are read, the
// watch starts, and then the door runs. Afterwards the error must be logged, the kept files must
// be unchanged, and no write to DOOR.SYS may have been seen.
TEST_P(FaultTest, TheFaultIsLoggedAndTheBbsFilesAreKept) {
  const FaultCase& c = GetParam();
  DoorProcess::Options o = Options();
  // It changes the options as well as the files, so it has to run before the DoorProcess is built
  // from them.
  c.set_up(node_, o);
  // GTEST_SKIP inside set_up returns just from the function it stands in, so the test has to look
  // for the skip itself and leave.
  if (IsSkipped()) return;
  // A negative run_as_uid means that the door keeps the test's own user; switching to another one
  // takes root.
  if (o.run_as_uid >= 0 && geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the door as another user";
  }
  std::vector<std::string> before;
  // Taken after set_up, so that the reference is the prepared state, such as the 4096 random bytes
  // put in place of DOOR.SYS.
  for (const std::string& name : c.kept) before.push_back(node_.dir.Read(name));
  // Started after set_up because some cases rewrite or delete DOOR.SYS there, and the count must
  // be 0 at the end.
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");

  DoorProcess door(o);
  if (c.reaches_the_prompts) {
    RunToNumberPrompt(door);
    door.Type("\r");  // an empty entry: the door ends and writes back
  }
  // Writing past the file-size limit raises SIGXFSZ, which by default kills the process. Exit code
  // 0, together with the cause "File too large", shows that the door got the error back from the
  // write and reported it.
  EXPECT_EQ(door.WaitExit(), 0);  // not killed, e.g. by SIGXFSZ
  EXPECT_TRUE(ProcessGroupGone(door));

  ExpectErrorLogged(node_, c.error_number, c.location, c.cause);
  for (size_t i = 0; i < c.kept.size(); ++i) {
    EXPECT_EQ(node_.dir.Read(c.kept[i]), before[i]) << c.kept[i];
  }
  // Comparing contents would miss a rewrite with the same bytes; the count does not.
  EXPECT_EQ(watch.Count(), 0);
  // No temporary file is left beside the drop file.
  for (const auto& entry :
       std::filesystem::directory_iterator(node_.dir.path())) {
    // rfind with position 0 tests for a prefix: it returns 0 when the name starts with
    // ".DOOR.SYS". The drop file itself has no leading dot and passes.
    EXPECT_NE(entry.path().filename().string().rfind(".DOOR.SYS", 0), 0u)
        << entry.path();
  }
}

// Another process keeps QORUSED.DAT locked: the door waits ten seconds, then
// reports the fault (70 at 114); nothing is added and Upgrade.bat never runs.
TEST_F(ReliabilityTest, ARegisterKeptLockedIsAFaultWithNothingAdded) {
  LockHolder other(node_.dir / "QORUSED.DAT");
  // If the lock were not really held, the door would simply verify the number, so the test stops
  // here.
  ASSERT_TRUE(other.holding());
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  const std::string door_sys = node_.dir.Read("DOOR.SYS");
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  door.Type("5551234567");
  ASSERT_TRUE(door.WaitFor("One Moment Please"));
  // A steady clock, so that a change of the system time during the wait cannot upset the
  // ten-second check.
  const auto typed = std::chrono::steady_clock::now();
  // The limit leaves plenty of room above the ten seconds that the door spends waiting for the
  // lock.
  EXPECT_EQ(door.WaitExit(60s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - typed, 10s);
  ExpectErrorLogged(node_, 70, 114);
  other.Release();
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "");
  // The upgrade batch's output file stands for its having run; its absence shows that a number
  // which was not registered brings no upgrade.
  EXPECT_FALSE(node_.dir.Exists("UPGRADE.OUT"));
  EXPECT_EQ(node_.dir.Read("DOOR.SYS"), door_sys);
  EXPECT_EQ(watch.Count(), 0);
}

// `size` bytes of every value, the same for the same `seed`.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  // The distribution works in int because the standard does not allow character types there; each
  // value from 0 to 255 is then cast to char.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(random));
  return bytes;
}

// Replaces `name` with a link, owned by another user, to a root-owned copy of
// /etc/passwd called `copy`.
void LinkAsAnotherUser(NodeFixture& n, const std::string& name,
                       const std::string& copy) {
  // The link leads to a copy inside the node directory, so a door that did write through it would
  // damage the copy and not the system's file.
  n.dir.Write(copy, SystemFileCopy("/etc/passwd"));
  const std::string link = n.dir / name;
  // The result is not checked because the name need not exist yet. If an old file did stay,
  // symlink() on the next line would fail with EEXIST and show it.
  unlink(link.c_str());
  ASSERT_EQ(symlink((n.dir / copy).c_str(), link.c_str()), 0);
  // This returns from the helper alone; FaultTest checks IsSkipped() after set_up to end the test.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a link for another";
  // lchown changes the link itself. chown would follow it and give the copy to the other user, and
  // the difference in owners that the door is expected to refuse would be gone.
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
}

// A PCBoard node: PCBOARD.DAT in pcb/, and the door pointed at
// pcb/PCBOARD.SYS as C:\PCB\PCBOARD.SYS on drive C:.
void UsePcboardNode(NodeFixture& n, DoorProcess::Options& o) {
  // PCBOARD.SYS is left out on purpose: each caller supplies its own, be it a valid record or a
  // link.
  n.dir.Write("pcb/PCBOARD.DAT", PcbDat());
  n.WriteLines("door.cfg", {"C:\\PCB\\PCBOARD.SYS", "Test BBS", "Sam", "Sysop",
                            "qorvetta door", "NONE", "NONE", "N"});
  // With drive C: set to the node directory, C:\PCB\PCBOARD.SYS means {dir}/pcb/PCBOARD.SYS, the
  // spelling that the expected causes use.
  o.env["LINTEL_DRIVE_C"] = n.dir.path();
}

// Filler for a log that has reached the file-size limit.
const std::string kFullLog(4096, 'x');

// Each row is filled by position: name, set_up, reaches_the_prompts, error number, location, kept
// files, cause. The first row reads: with the activity log a link to a device, start-up ends with
// error 75 at 101 and DOOR.SYS is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::
        Values(
            FaultCase{
                "ActivityLogLinkedToADevice",
                [](NodeFixture& n, DoorProcess::Options&) {
                  // Writes to /dev/full fail with "No space left on device", yet the expected
                  // cause names the link: the door has to refuse it before it writes anything.
                  ASSERT_EQ(symlink("/dev/full", (n.dir / "QORLOG.1").c_str()),
                            0);
                },
                false,
                75,
                101,
                {"DOOR.SYS"},
                "opening the activity log {dir}/QORLOG.1: a symbolic link, "
                "where the door takes only the file itself"},
            FaultCase{
                "ActivityLogAtTheFileSizeLimit",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  // The log is exactly as long as the limit, 4096 bytes, so the first byte
                  // appended is already too many.
                  n.dir.Write("QORLOG.1", kFullLog);
                  o.file_size_limit = static_cast<long>(kFullLog.size());
                },
                false,
                61,
                101,
                {"DOOR.SYS", "QORLOG.1"},
                "writing the activity log {dir}/QORLOG.1: File too large"},
            FaultCase{
                "DropFileOverTheFileSizeLimit",
                [](NodeFixture&, DoorProcess::Options& o) {
                  // The log and the error line fit; DOOR.SYS does not.
                  o.file_size_limit = 250;
                },
                true,
                61,
                91,
                {"DOOR.SYS"},
                "writing the drop file back {dir}/DOOR.SYS: File too large"},
            FaultCase{
                "ReadOnlyDropFile",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  // The directory would take a new file: only the drop
                  // file's own mode says no.
                  ASSERT_EQ(chmod(n.dir.path().c_str(), 0777), 0);
                  ASSERT_EQ(chmod((n.dir / "DOOR.SYS").c_str(), 0444), 0);
                  // Root is not held back by mode bits, so the read-only mode counts only when the
                  // door runs as an ordinary user.
                  o.run_as_uid = kNobody;
                  o.run_as_gid = kNobody;
                },
                true,
                70,
                91,
                {"DOOR.SYS"},
                "writing the drop file back {dir}/DOOR.SYS: Permission denied"},
            // A user who can write the node directory points the drop file or
            // the door's own files somewhere else: nothing is read or written
            // through the link, and nothing waits on a FIFO.
            // Not a drop file at all: refused before anything is shown or
            // written, the file as it was.
            FaultCase{
                "RandomBytesAsDoorSys",
                [](NodeFixture& n, DoorProcess::Options&) {
                  n.dir.Write("DOOR.SYS", RandomBytes(4096, 17));
                },
                false,
                54,
                30,
                {"DOOR.SYS"},
                "reading the drop file {dir}/DOOR.SYS: not a DOOR.SYS file: "
                "line 1 is no port (COM1:, COM0:STDIO, ...)"},
            FaultCase{
                "DropFileLinkedByAnotherUser",
                [](NodeFixture& n, DoorProcess::Options&) {
                  // The kept file is the link's target, because DOOR.SYS is now just a link to it.
                  LinkAsAnotherUser(n, "DOOR.SYS", "passwd");
                },
                false,
                70,
                13,
                {"passwd"},
                "reading the drop file {dir}/DOOR.SYS: a link to "
                "{dir}/passwd that neither root nor that file's owner made"},
            FaultCase{
                "ActivityLogLinkedToAnotherFile",
                [](NodeFixture& n, DoorProcess::Options&) {
                  n.dir.Write("passwd", SystemFileCopy("/etc/passwd"));
                  // A relative target is resolved from the link's own directory, so this is the
                  // copy written above. The link's owner is not changed, as it is for the drop
                  // file: the activity log may not be a link at all.
                  ASSERT_EQ(symlink("passwd", (n.dir / "QORLOG.1").c_str()), 0);
                },
                false,
                75,
                101,
                {"DOOR.SYS", "passwd"},
                "opening the activity log {dir}/QORLOG.1: a symbolic link, "
                "where the door takes only the file itself"},
            FaultCase{"ActivityLogIsAFifo",
                      [](NodeFixture& n, DoorProcess::Options&) {
                        // Opening a FIFO for writing normally blocks until a reader comes, and
                        // none ever does here, so a door that simply opened its log would hang and
                        // fail at WaitExit.
                        ASSERT_EQ(mkfifo((n.dir / "QORLOG.1").c_str(), 0644),
                                  0);
                      },
                      false,
                      75,
                      101,
                      {"DOOR.SYS"},
                      "opening the activity log {dir}/QORLOG.1: a FIFO, not a "
                      "regular file"},
            FaultCase{"PcboardSysLinkedByAnotherUser",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        LinkAsAnotherUser(n, "pcb/PCBOARD.SYS", "pcb/passwd");
                        UsePcboardNode(n, o);
                      },
                      false,
                      70,
                      11,
                      {"pcb/passwd"},
                      "reading the drop file {dir}/pcb/PCBOARD.SYS: a link to "
                      "{dir}/pcb/passwd that neither root nor that file's "
                      "owner made"},
            FaultCase{
                "PcboardUsersFileMissing",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  Patches fields = PcboardSysFields();
                  // PCBOARD.SYS and PCBOARD.DAT are both there, so the missing USERS file is the
                  // fault that is left to find.
                  n.dir.Write("pcb/PCBOARD.SYS", Record(128, fields));
                  UsePcboardNode(n, o);
                },
                false,
                53,
                11,
                {"pcb/PCBOARD.SYS", "pcb/PCBOARD.DAT"},
                "reading PCBoard's users file {dir}/pcb/USERS: No such file "
                "or directory"},
            // Every other fault that ends start-up, with the line that names
            // its cause.
            FaultCase{"ConfigurationFileMissing",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        o.args = {n.dir / "node1.cfg"};
                      },
                      false,
                      53,
                      10,
                      {"DOOR.SYS"},
                      // The missing name as the command line spells it.
                      "reading the configuration file {dir}/node1.cfg: No such "
                      "file or directory"},
            FaultCase{
                "ConfigurationPathThroughAFile",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  // door.cfg is a regular file used as a directory. The system answers "Not a
                  // directory", which is reported as 76, while a plainly missing file gives 53.
                  o.args = {n.dir / "door.cfg/node1.cfg"};
                },
                false,
                76,
                10,
                {"DOOR.SYS"},
                "reading the configuration file {dir}/door.cfg/node1.cfg: "
                "Not a directory"},
            FaultCase{
                "ConfigurationFileUnreadable",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  // The directory is opened to everyone so that the door, running as another user,
                  // can work in it and log the error; the mode of door.cfg is then the sole
                  // obstacle.
                  ASSERT_EQ(chmod(n.dir.path().c_str(), 0777), 0);
                  ASSERT_EQ(chmod((n.dir / "door.cfg").c_str(), 0600), 0);
                  o.run_as_uid = kNobody;
                },
                false,
                70,
                10,
                {"DOOR.SYS"},
                "reading the configuration file {dir}/door.cfg: Permission "
                "denied"},
            FaultCase{
                "ConfigurationFileAFifo",
                [](NodeFixture& n, DoorProcess::Options&) {
                  // The file has to go first, because mkfifo fails on a name that exists.
                  ASSERT_EQ(unlink((n.dir / "door.cfg").c_str()), 0);
                  ASSERT_EQ(mkfifo((n.dir / "door.cfg").c_str(), 0644), 0);
                },
                false,
                75,
                10,
                {"DOOR.SYS"},
                "reading the configuration file {dir}/door.cfg: a FIFO, not "
                "a regular file"},
            FaultCase{"ConfigurationFileTooShort",
                      [](NodeFixture& n, DoorProcess::Options&) {
                        // Three lines end within the general part of the file, so the fault has
                        // location 10. DoorLinesMissing gives five, which completes that part and
                        // fails in the door's own lines, at 100.
                        n.WriteLines("door.cfg",
                                     {n.dir / "DOOR.SYS", "Test BBS", "Sam"});
                      },
                      false,
                      62,
                      10,
                      {"DOOR.SYS"},
                      "reading the configuration file {dir}/door.cfg: the file "
                      "ends after line 3"},
            FaultCase{"DoorLinesMissing",
                      [](NodeFixture& n, DoorProcess::Options&) {
                        n.WriteLines("door.cfg",
                                     {n.dir / "DOOR.SYS", "Test BBS", "Sam",
                                      "Sysop", "qorvetta"});
                      },
                      false,
                      62,
                      100,
                      {"DOOR.SYS"},
                      "reading the door's lines of the configuration file "
                      "{dir}/door.cfg: the file ends after line 5"},
            FaultCase{
                "DropFileMissing",
                [](NodeFixture& n, DoorProcess::Options&) {
                  ASSERT_EQ(unlink((n.dir / "DOOR.SYS").c_str()), 0);
                },
                false,
                53,
                30,
                {},
                "looking for the drop file {dir}/DOOR.SYS: No such file or "
                "directory"},
            FaultCase{"DropFileDirectoryMissing",
                      [](NodeFixture& n, DoorProcess::Options&) {
                        // The configuration names a directory that does not exist. The DOOR.SYS in
                        // the node directory plays no part and must stay as it was.
                        n.WriteConfig("bbs/node1/door.sys");
                      },
                      false,
                      53,
                      30,
                      {"DOOR.SYS"},
                      // As line 1 spells it: case does not matter to the door.
                      "looking for the drop file {dir}/bbs/node1/door.sys: No "
                      "such file or directory"},
            FaultCase{
                "DropFileADirectory",
                [](NodeFixture& n, DoorProcess::Options&) {
                  ASSERT_EQ(unlink((n.dir / "DOOR.SYS").c_str()), 0);
                  // A directory under the drop file's name is reported with the same 53 at 30 as a
                  // missing file; the cause line is what tells them apart.
                  ASSERT_EQ(mkdir((n.dir / "DOOR.SYS").c_str(), 0755), 0);
                },
                false,
                53,
                30,
                {},
                "looking for the drop file {dir}/DOOR.SYS: a directory, not "
                "a regular file"},
            FaultCase{
                "DropFileUnreadable",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  ASSERT_EQ(chmod(n.dir.path().c_str(), 0777), 0);
                  ASSERT_EQ(chmod((n.dir / "DOOR.SYS").c_str(), 0600), 0);
                  o.run_as_uid = kNobody;
                },
                false,
                70,
                13,
                {"DOOR.SYS"},
                "reading the drop file {dir}/DOOR.SYS: Permission denied"},
            FaultCase{
                "DropFilePortTooShort",
                [](NodeFixture& n, DoorProcess::Options&) {
                  std::vector<std::string> lines = NodeFixture::DoorSysLines();
                  // The rest of the drop file stays valid, so the two-character port is what stops
                  // the door.
                  lines[0] = "CO";
                  n.WriteLines("DOOR.SYS", lines);
                },
                false,
                5,
                13,
                {"DOOR.SYS"},
                "reading the drop file {dir}/DOOR.SYS: the port \"CO\" is "
                "too short to name one (COM1:)"},
            FaultCase{
                "GtuserWithTooFewFields",
                [](NodeFixture& n, DoorProcess::Options&) {
                  n.WriteLines("GTUSER.BBS", {"A JOHN"});
                  n.WriteLines("door.cfg", {n.dir / "GTUSER.BBS", "Test BBS",
                                            "Sam", "Sysop", "1", "1",
                                            "qorvetta", "NONE", "NONE", "N"});
                },
                false,
                5,
                19,
                {"GTUSER.BBS"},
                "reading the drop file {dir}/GTUSER.BBS: its line has too "
                "few fields for a GTUSER.BBS"},
            FaultCase{
                "PcboardDatMissing",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  UsePcboardNode(n, o);
                  n.dir.Write("pcb/PCBOARD.SYS",
                              Record(128, PcboardSysFields()));
                  // UsePcboardNode has just written this file, so the removal must come after that
                  // call.
                  ASSERT_EQ(unlink((n.dir / "pcb/PCBOARD.DAT").c_str()), 0);
                },
                false,
                53,
                11,
                {"pcb/PCBOARD.SYS"},
                "reading PCBoard's PCBOARD.DAT {dir}/pcb/PCBOARD.DAT: No such "
                "file or directory"},
            FaultCase{
                "PcboardUsersRecordPastTheEnd",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  UsePcboardNode(n, o);
                  n.dir.Write("pcb/PCBOARD.SYS",
                              Record(128, PcboardSysFields()));
                  // The file holds one record of 400 bytes. Record 2 would start at byte 400,
                  // which is where the file ends.
                  n.dir.Write("pcb/USERS", Record(400, UsersRecordFields()));
                },
                false,
                63,
                11,
                {"pcb/PCBOARD.SYS", "pcb/USERS"},
                "reading PCBoard's users file {dir}/pcb/USERS: the file has "
                "no record 2 (the drop file's record number)"},
            FaultCase{"UsersSysTooShort",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        UsePcboardNode(n, o);
                        n.dir.Write("pcb/PCBOARD.SYS",
                                    Record(128, PcboardSysFields()));
                        n.dir.Write(
                            "pcb/USERS",
                            UsersFile(2, 2, Record(400, UsersRecordFields())));
                        n.dir.Write("pcb/USERS.SYS", std::string(100, ' '));
                        // This replaces the door.cfg written by UsePcboardNode, so that the door
                        // reads USERS.SYS, which has 100 of the 258 bytes it needs. It must
                        // therefore follow that call.
                        n.WriteLines(
                            "door.cfg",
                            {"C:\\PCB\\USERS.SYS", "Test BBS", "Sam", "Sysop",
                             "qorvetta door", "NONE", "NONE", "N"});
                      },
                      false,
                      62,
                      12,
                      {"pcb/USERS.SYS"},
                      "reading the drop file {dir}/pcb/USERS.SYS: shorter than "
                      "the 258 bytes of a USERS.SYS record"},
            FaultCase{
                "LineDeviceMissing",
                [](NodeFixture& n, DoorProcess::Options& o) {
                  // The test's pseudo-terminal is turned off so that COM1 leads to the path set in
                  // LINTEL_COM1, here a name that does not exist.
                  o.line_on_pty = false;
                  o.env["LINTEL_COM1"] = n.dir / "ttyUSB9";
                },
                false,
                68,
                21,
                {"DOOR.SYS"},
                "opening the caller's line {dir}/ttyUSB9: No such file or "
                "directory"},
            FaultCase{"LineDeviceNotATerminal",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        o.line_on_pty = false;
                        // IM.LOG is an existing regular file: opening it works, and the fault is
                        // that it is no terminal.
                        o.env["LINTEL_COM1"] = n.dir / "IM.LOG";
                      },
                      false,
                      68,
                      21,
                      {"DOOR.SYS"},
                      "opening the caller's line {dir}/IM.LOG: not a terminal "
                      "device"},
            FaultCase{"LineDeviceDenied",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        ASSERT_EQ(chmod(n.dir.path().c_str(), 0777), 0);
                        o.line_on_pty = false;
                        o.env["LINTEL_COM1"] = "/dev/tty0";
                        o.run_as_uid = kNobody;
                      },
                      false,
                      70,
                      21,
                      {"DOOR.SYS"},
                      "opening the caller's line /dev/tty0: Permission denied"},
            FaultCase{"SocketNotOpen",
                      [](NodeFixture&, DoorProcess::Options& o) {
                        o.line_on_pty = false;
                        o.env["LINTEL_SOCKET"] = "999";
                      },
                      false,
                      68,
                      21,
                      {"DOOR.SYS"},
                      "opening the caller's line socket 999 (LINTEL_SOCKET): "
                      "no "
                      "descriptor of that number is open"},
            FaultCase{"SocketNotASocket",
                      [](NodeFixture&, DoorProcess::Options& o) {
                        o.line_on_pty = false;
                        // Descriptor 2 is open, so it gets past the check that stops 999 and fails
                        // on the next one, whether it is a socket.
                        o.env["LINTEL_SOCKET"] = "2";  // /dev/null
                      },
                      false,
                      68,
                      21,
                      {"DOOR.SYS"},
                      "opening the caller's line socket 2 (LINTEL_SOCKET): not "
                      "a "
                      "socket"},
            FaultCase{"ActivityLogCannotBeCreated",
                      [](NodeFixture& n, DoorProcess::Options& o) {
                        // LINTEL.ERR is made in advance and writable by all, because the door
                        // cannot create files once the directory is set to 0555. Without it the
                        // error could not be logged and the test would have nothing to read.
                        n.dir.Write("LINTEL.ERR", "");
                        ASSERT_EQ(chmod((n.dir / "LINTEL.ERR").c_str(), 0666),
                                  0);
                        ASSERT_EQ(chmod(n.dir.path().c_str(), 0555), 0);
                        o.run_as_uid = kNobody;
                      },
                      false,
                      70,
                      101,
                      {"DOOR.SYS"},
                      "opening the activity log {dir}/QORLOG.1: Permission "
                      "denied"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) {
      return std::string(p.param.name);
    });

// --- A caller who sends garbage ---------------------------------------------

// `size` random bytes of every kind: NUL, 255, bytes above 127, control
// characters, stray XONs, escape sequences (some cut short, some the
// sysop's keys), telnet commands, printable text; carriage returns only
// `with_enter`. No XOFF: one that reaches the door while its input is full
// would stop its output with the XON stuck behind it, as on a real line;
// the tests send XOFF and XON on their own.
std::string Garbage(size_t size, bool with_enter, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  // Twenty equal chances: 0 to 3 give a NUL, a 255, a sequence and an XON, one in twenty each, and
  // the other sixteen give a random byte.
  std::uniform_int_distribution<int> kind(0, 19);
  // These are appended unfiltered, so none may contain a carriage return or an XOFF. In a new
  // entry, mind that a hex escape swallows any hex digits that follow it.
  const std::vector<std::string> sequences = {
      "\x1b[",
      "\x1b[A",
      "\x1b[2J",
      "\x1b[999;999H",
      "\x1b[0;1;5;33;44m",
      "\x1b[21~",
      "\x1b[19~",
      "\x1bO",
      "\xff\xfb\x01",
      "\x1b]0;title\x07",
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20m"};
  std::string out;
  // The loop stops once the size is reached, so the last sequence can overshoot. The longest has
  // 53 bytes: from size - 1 the result grows to size + 52, which fits in the reserve.
  out.reserve(size + 64);
  while (out.size() < size) {
    switch (kind(random)) {
      case 0:
        out += '\0';
        break;
      case 1:
        out += '\xff';
        break;
      case 2:
        // The random byte picks one of the eleven by remainder: 200 % 11 is 2, the third entry.
        out += sequences[static_cast<size_t>(byte(random)) % sequences.size()];
        break;
      case 3:
        out += '\x11';
        break;
      default: {
        char b = static_cast<char>(byte(random));
        // Unwanted bytes are replaced and not dropped, so one draw still adds one byte.
        if (b == '\x13') b = 'x';
        if (b == '\r' && !with_enter) b = '\n';
        out += b;
      }
    }
  }
  return out;
}

constexpr size_t kGarbageSize = 1 << 20;

// Sends Enter until the door answers with one of `answers` (a single Enter
// may be thrown away when the door discards typed-ahead input just after it
// arrived). Returns the answer seen, or an empty string.
std::string EnterUntilAnswered(DoorProcess& door,
                               const std::vector<std::string>& answers) {
  // Each attempt sends one Enter and polls 30 rounds of 100 ms per answer. With two answers that
  // is up to 6 seconds an attempt and 30 seconds before giving up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The mark is set before Enter is sent, so that the reply cannot arrive ahead of it.
    door.Mark();
    door.Type("\r");
    for (int wait = 0; wait < 30; ++wait) {
      for (const std::string& a : answers) {
        if (door.WaitFor(a, 100ms)) return a;
      }
    }
  }
  return "";
}

// After garbage the door still takes a number and verifies it.
void VerifyTheNumber(DoorProcess& door) {
  // A failure here returns from this helper and not from the test that called it, which goes on to
  // its own checks.
  ASSERT_TRUE(door.WaitFor(kFieldReady)) << Tail(door);
  door.Mark();
  Verify(door);
  EXPECT_TRUE(door.WaitFor("reloads"));
}

// The complete log body of one successful run, compared line by line and in order, so an extra
// entry caused by garbage would fail the test too.
const std::vector<std::string> kVerifiedLog = {
    "QOR FILE......... check OK",
    "DOOR.SYS......... check OK",
    "KALIX001.LOG..... check OK",
    "QORUSED.DAT...... Telephone Number Added",
    "UPGRADE.BAT file has been executed. No way to know if it was successful.",
    kSeparator};

TEST_F(ReliabilityTest, GarbageAtThePressEnterPromptIsIgnored) {
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  DoorProcess door(Options());
  ASSERT_TRUE(door.WaitFor("to Continue"));
  door.Mark();
  // The garbage has no carriage return, so it cannot answer the prompt; the single Enter after it
  // does.
  ASSERT_TRUE(door.TypeAll(Garbage(kGarbageSize, false, 1)));
  door.Type("\r");
  ASSERT_TRUE(door.WaitFor("Type your number")) << Tail(door);
  ASSERT_TRUE(door.WaitFor("to Continue"));
  // XOFF holds the door's output, XON lets it go on.
  door.Mark();
  door.Type("\x13");
  // This Enter answers the introduction's prompt while output is held. The number field can appear
  // only after the XON has let the output go on, so VerifyTheNumber also proves the release.
  door.Type("\r");
  door.Type("\x11");
  VerifyTheNumber(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(LogBody(), kVerifiedLog);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  ExpectDoorSysWrittenBackOnce(node_, watch);
  ExpectLineSettingsRestored(door);
}

TEST_F(ReliabilityTest, GarbageAtTheNumberPromptNeverReachesTheChecks) {
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  DoorProcess door(Options());
  RunToNumberPrompt(door);
  // Again no Enter, so nothing is submitted while the garbage arrives, and how much of it the
  // field has kept is settled by the Enter that follows.
  ASSERT_TRUE(door.TypeAll(Garbage(kGarbageSize, false, 2)));
  // What the field holds now ends there: a short entry brings the
  // introduction back, an empty one ends the door.
  const std::string answer =
      EnterUntilAnswered(door, {"to Continue", "reloads"});
  ASSERT_FALSE(answer.empty());
  // The branch depends on what the field held. After a short entry the introduction is shown
  // again, so one Enter leads back to the field and a real number can be verified.
  if (answer == "to Continue") {
    door.Mark();
    door.Type("\r");
    VerifyTheNumber(door);
  }
  EXPECT_EQ(door.WaitExit(), 0);
  // Nothing typed reached a check, the register or the log.
  const std::vector<std::string> body = LogBody();
  if (answer == "to Continue") {
    EXPECT_EQ(body, kVerifiedLog);
    EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
  } else {
    // An empty entry ends the door with nothing checked, so the log has its two opening lines and
    // no more.
    EXPECT_EQ(body, std::vector<std::string>{});
    EXPECT_FALSE(node_.dir.Exists("QORUSED.DAT"));
  }
  ExpectDoorSysWrittenBackOnce(node_, watch);
  ExpectLineSettingsRestored(door);
}

TEST_F(ReliabilityTest, GarbageInChatLeavesTheInterruptedFieldIntact) {
  WriteWatch watch(node_.dir.path(), "DOOR.SYS");
  DoorProcess::Options o = Options();
  o.console_on_pty = true;
  DoorProcess door(o);
  RunToNumberPrompt(door);
  door.Type("555");
  ASSERT_TRUE(door.WaitForText("555")) << Tail(door);
  door.SysopType(kF10);
  ASSERT_TRUE(door.WaitFor("Sysop CHAT active at"));
  // Here carriage returns are let in, since in chat an Enter is ordinary text and submits no
  // field.
  ASSERT_TRUE(door.TypeAll(Garbage(kGarbageSize, true, 3)));
  // Once the marker is echoed, the garbage before it has all been taken.
  door.Mark();
  door.Type("\rEND-OF-GARBAGE");
  // A full mebibyte has to pass through the chat before the marker shows, hence the long limit.
  ASSERT_TRUE(door.WaitForText("END-OF-GARBAGE", 120s)) << Tail(door);
  door.Mark();
  door.SysopType("\x1b");  // Esc alone ends the chat
  ASSERT_TRUE(door.WaitFor("Sysop CHAT ended at"));
  Continue(door);
  ASSERT_TRUE(door.WaitFor("Enter Your Telephone Number"));
  door.Mark();
  // The three digits typed before the chat and these seven make 5551234567. Had the chat cleared
  // the field or leaked garbage into it, the entry would not be the number that can be verified.
  door.Type("1234567");  // the field still holds 555
  ASSERT_TRUE(door.WaitFor("You are verified!")) << door.line_output();
  Continue(door);
  EXPECT_TRUE(door.WaitFor("reloads"));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(LogBody(), kVerifiedLog);
  ExpectDoorSysWrittenBackOnce(node_, watch);
  ExpectLineSettingsRestored(door);
}

}  // namespace
}  // namespace qorvetta
