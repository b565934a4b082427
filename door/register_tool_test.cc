// The sysop's register tool in process, on real files in a temporary node
// directory and a fake clock (the lock waits take no real time).
#include "door/register_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/lock_holder.h"
#include "tests/fakes/temp_dir.h"
#include "tests/fixtures/register_records.h"
#include "tests/fixtures/test_child.h"

namespace qorvetta {
namespace {

// As wide as one record, ten digits and five blanks. This is what a removed number leaves behind
// when other records follow it.
const std::string kBlank(15, ' ');

// Drives the tool through its library entry point, so a test can assert on the exit status, both
// output texts and the bytes left on disk. The register and its log persist from one Run to the
// next within a test, and many expectations build on the calls before them.
class RegisterToolTest : public ::testing::Test {
 protected:
  // Both strings are emptied first, so an expectation after a call sees the output of that call
  // alone. A failure message streamed from err_ likewise belongs to the latest run.
  int Run(const std::vector<std::string>& args) {
    out_.clear();
    err_.clear();
    return RegisterTool(args, context_, out_, err_);
  }

  // The tests pass bare names such as QORUSED.DAT to symlink, chmod and unlink and give the tool
  // no directory, so the temporary directory has to be the current one.
  TempDir dir_{/*enter=*/true};
  // The log line of an added number is compared byte for byte, which needs a fixed time: this one
  // is written as 04-15-2026 14:03:22.
  FakeClock clock_{{2026, 4, 15, 14, 3, 22}};
  // Holds a reference to clock_, so it must stay declared after it: members are initialized in
  // order of declaration. The name ends up in the log line as "sysop alice", and the limit is what
  // the lock test measures.
  RegisterToolContext context_{clock_, "alice", std::chrono::seconds(10)};
  std::string out_;
  std::string err_;
};

TEST(TypedNumber, IsTheTenDigitsASysopWrites) {
  for (const char* written :
       {"5551234567", "555-123-4567", "(555) 123-4567", "555.123.4567",
        " 555 123 4567 ", "(555)123-4567"}) {
    // Comparing the optional itself with the digits makes an empty result a plain mismatch, with
    // no need to unwrap it first.
    EXPECT_EQ(TypedNumber(written), "5551234567") << written;
  }
  // The refusals cover too few digits, eleven digits (a leading 1 is not stripped, with or without
  // a plus), a letter among the digits, separators outside the accepted set, a trailing newline,
  // and bytes outside ASCII.
  for (const char* written :
       {"", "555-1234", "15551234567", "+1 555 123 4567", "555-123-456x",
        "555_123_4567", "555/123/4567", "5551234567\n", "\xef\xbc\x95"}) {
    EXPECT_FALSE(TypedNumber(written)) << written;
  }
}

// A sysop's first session: a node with no register yet, a number added,
// refused the second time, found, and taken out again.
TEST_F(RegisterToolTest, AddFindAndRemoveANumberAsTheDoorWould) {
  // A register that does not exist counts as an empty one: list and count succeed, with a note in
  // err_ for list, while find and remove answer "no" rather than "failed".
  EXPECT_EQ(Run({"list"}), kRegisterToolDone);
  EXPECT_EQ(out_, "");
  EXPECT_NE(err_.find("no register QORUSED.DAT yet"), std::string::npos);
  EXPECT_EQ(Run({"count"}), kRegisterToolDone);
  EXPECT_EQ(out_, "0 numbers\n");
  EXPECT_EQ(Run({"find", "555-123-4567"}), kRegisterToolNo);
  EXPECT_EQ(out_, "5551234567 is not in the register\n");
  EXPECT_EQ(Run({"remove", "5551234567"}), kRegisterToolNo);
  // Opening the file for a change must not create it when there is nothing to take out.
  EXPECT_FALSE(dir_.Exists("QORUSED.DAT")) << "remove made a register";

  // The answer and the file use the stored form, not the punctuation typed. Record positions are
  // counted from 1.
  EXPECT_EQ(Run({"add", "(555) 123-4567"}), kRegisterToolDone) << err_;
  EXPECT_EQ(out_, "5551234567 added as record 1\n");
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
  // The fields are date, time, who and number, and the line ends in CR LF.
  const std::string line = "04-15-2026 14:03:22 sysop alice 5551234567\r\n";
  EXPECT_EQ(dir_.Read("QORUSED.LOG"), line);

  // The words after the command are joined into one number, so an unquoted "555 123 4567" from a
  // shell works. The joined number is already held, so neither the register nor the log may grow.
  EXPECT_EQ(Run({"add", "555", "123", "4567"}), kRegisterToolNo);
  EXPECT_EQ(out_,
            "5551234567 is already in the register (record 1): nothing "
            "added\n");
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
  EXPECT_EQ(dir_.Read("QORUSED.LOG"), line);

  EXPECT_EQ(Run({"add", "5559990000"}), kRegisterToolDone);
  EXPECT_EQ(Run({"find", "555.123.4567"}), kRegisterToolDone);
  EXPECT_EQ(out_, "1  5551234567  04-15-2026 14:03:22  sysop alice\n");

  // Record 1 has another record after it, so it is blanked in place and record 2 keeps its
  // position. Record 2 is then the last and is cut off, taking the file from 30 bytes to 15. The
  // blank left in record 1 stays, although it is now at the end.
  EXPECT_EQ(Run({"remove", "5551234567"}), kRegisterToolDone);
  EXPECT_EQ(out_, "5551234567 removed: record 1 blanked\n");
  EXPECT_EQ(Run({"remove", "5559990000"}), kRegisterToolDone);
  EXPECT_EQ(out_, "5559990000 removed: record 2 (the last) cut off\n");
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), kBlank);
  EXPECT_EQ(Run({"find", "5551234567"}), kRegisterToolNo);
}

// List shows every record where it is, with the last line of the log for
// its number: the door's (node and caller) or the sysop's.
TEST_F(RegisterToolTest, ListShowsEachRecordWithWhoVerifiedItAndWhen) {
  std::string data;
  for (int i = 0; i < 8; ++i)
    data += RegisterRecord(std::to_string(5550000000 + i));
  // Offsets count from 0 and positions from 1, so byte 30 starts record 3, and byte 60 below
  // starts record 5.
  data.replace(2 * 15, 15, kBlank);
  data.replace(4 * 15, 15, RegisterRecord("55500A0004"));
  // A ninth whole record and five stray bytes: 9 * 15 + 5 = 140 bytes, which leaves a tail that is
  // not a record.
  data += RegisterRecord("5551234567") + "55512";
  dir_.Write("QORUSED.DAT", data);
  // The last log line for a number wins, so record 9 shows JANE and not FIRST TRY. The malformed
  // line is skipped, and the line for 5559999999, which no record holds, shows up nowhere. The
  // quotes in the caller's name exercise the JSON escaping further down.
  dir_.Write("QORUSED.LOG",
             "04-01-2026 09:00:00 node 2 FIRST TRY 5551234567\r\n"
             "not a line of the log\r\n"
             "04-02-2026 10:30:00 node 7 JANE \"JJ\" DOE^[[2J 5551234567\r\n"
             "04-03-2026 11:00:00 sysop root 5550000001\r\n"
             "04-04-2026 12:00:00 node 1 GONE 5559999999\r\n");
  EXPECT_EQ(Run({"list"}), kRegisterToolDone);
  // A number without a log line is listed bare. The damaged record is quoted with its padding, so
  // all 15 bytes can be seen.
  EXPECT_EQ(out_,
            "1  5550000000\n"
            "2  5550000001  04-03-2026 11:00:00  sysop root\n"
            "3  (blank)\n"
            "4  5550000003\n"
            "5  \"55500A0004     \"  (not a number as the door stores one)\n"
            "6  5550000005\n"
            "7  5550000006\n"
            "8  5550000007\n"
            "9  5551234567  04-02-2026 10:30:00  node 7  JANE \"JJ\" "
            "DOE^[[2J\n");
  EXPECT_EQ(err_,
            "qorvetta: the last 5 bytes of QORUSED.DAT are no whole record "
            "(see check)\n");
  // Nine whole records less one blank and one damaged leave 7 numbers. The five bytes at the end
  // count as neither a record nor a damaged one.
  EXPECT_EQ(Run({"count"}), kRegisterToolDone);
  EXPECT_EQ(out_, "7 numbers in 9 records: 1 blank, 1 damaged (see check)\n");

  // The option is accepted before the command here and after it in the next call.
  EXPECT_EQ(Run({"--json", "find", "5551234567"}), kRegisterToolDone);
  EXPECT_EQ(out_,
            "{\"register\":\"QORUSED.DAT\",\"number\":\"5551234567\","
            "\"found\":true,\"records\":[\n"
            "{\"record\":9,\"number\":\"5551234567\",\"blank\":false,"
            "\"verified\":{\"date\":\"04-02-2026\",\"time\":\"10:30:00\","
            "\"node\":7,\"caller\":\"JANE \\\"JJ\\\" DOE^[[2J\"}}\n"
            "]}\n");
  EXPECT_EQ(Run({"list", "--json"}), kRegisterToolDone);
  // A blank record and a damaged one both have a null number. The blank flag tells them apart, and
  // only the damaged one carries its content.
  EXPECT_NE(out_.find("{\"record\":3,\"number\":null,\"blank\":true,"
                      "\"verified\":null},\n{\"record\":4,"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("{\"record\":5,\"number\":null,\"blank\":false,"
                      "\"content\":\"55500A0004     \",\"verified\":null}"),
            std::string::npos);
  // The stray bytes that the text form reports in err_ become a field of the document, so a script
  // finds them in the same place as the records.
  EXPECT_NE(out_.find("],\"trailing_bytes\":5}\n"), std::string::npos);
  EXPECT_EQ(err_, "") << "JSON goes alone";
}

TEST_F(RegisterToolTest, CheckNamesWhatTheDoorWouldNeverHaveWritten) {
  struct Case {
    const char* name;
    // The damaged record is built from two adjacent literals because a hex escape takes in every
    // hex digit that follows it, and the 2 of 234567 would become part of it. Three digits, the
    // escape byte, six digits and five blanks make the 15 bytes given as its length.
    std::string data;
    int status;
    std::string out;
  } cases[] = {
      {"sound",
       RegisterRecord("5551234567") + kBlank + RegisterRecord("5559990000"),
       kRegisterToolDone,
       "QORUSED.DAT is sound: 3 records, 2 numbers, 1 blank\n"},
      {"empty", "", kRegisterToolDone,
       "QORUSED.DAT is sound: 0 records, 0 numbers, 0 blank\n"},
      {"everything wrong",
       RegisterRecord("5551234567") +
           std::string("555\x1b"
                       "234567     ",
                       15) +
           RegisterRecord("555123456") + RegisterRecord("5551234567") +
           RegisterRecord("5551234567") + "5559",
       kRegisterToolNo,
       "record 2 holds bytes that are not digits or blanks: "
       "\"555^[234567     \"\n"
       "record 3 is not ten digits and five blanks: \"555123456      \"\n"
       "record 4 holds 5551234567 again (first in record 1)\n"
       "record 5 holds 5551234567 again (first in record 1)\n"
       "the file ends in a short record of 4 bytes: \"5559\" (the door "
       "ignores it, and its next number overwrites it)\n"
       "QORUSED.DAT is not sound: 5 problems in 5 records\n"},
  };
  // The order matters: the last case leaves its data in QORUSED.DAT, and the JSON check after the
  // loop reads that file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("QORUSED.DAT", c.data);
    EXPECT_EQ(Run({"check"}), c.status);
    EXPECT_EQ(out_, c.out);
  }
  // Records 1, 4 and 5 hold a number, so repeats count and the total is 3. The five problems are
  // two damaged records, two repeats and the short tail.
  EXPECT_EQ(Run({"check", "--json"}), kRegisterToolNo);
  EXPECT_NE(out_.find("\"records\":5,\"numbers\":3,\"blank\":0,\"damaged\":2,"
                      "\"trailing_bytes\":4,\"sound\":false,\"problems\":[\n"
                      "{\"kind\":\"not_digits_or_blanks\",\"record\":2,"
                      "\"text\":\"record 2 holds bytes that are not digits or "
                      "blanks: \\\"555^[234567     \\\"\"},\n"),
            std::string::npos)
      << out_;
  // The tail is given the position after the five whole records, hence 6.
  EXPECT_NE(out_.find("{\"kind\":\"short_last_record\",\"record\":6,"),
            std::string::npos);
}

// DIR is searched for the register without regard to case; FILE is taken
// as it is, its log beside it; a directory named like a command still works.
TEST_F(RegisterToolTest, TheRegisterOfADirectoryOrAFile) {
  // Both names are in odd case, and the log's differs from the register's, so each has to be
  // matched on its own.
  dir_.Write("node1/qorused.dat", RegisterRecord("5551234567"));
  dir_.Write("node1/QorUsed.Log",
             "04-02-2026 10:30:00 node 1 JOHN 5551234567\r\n");
  // In "list list" the first word names this directory and the second is the command.
  dir_.Write("list/QORUSED.DAT", RegisterRecord("5559990000"));
  dir_.Write("old/REG.BAK", RegisterRecord("5550001111"));
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"node1", "list"}, "1  5551234567  04-02-2026 10:30:00  node 1  JOHN\n"},
      {{dir_ / "node1", "find", "5551234567"},
       "1  5551234567  04-02-2026 10:30:00  node 1  JOHN\n"},
      {{"list", "list"}, "1  5559990000\n"},
      {{"old/REG.BAK", "list"}, "1  5550001111\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(Run(c.args), kRegisterToolDone) << err_;
    EXPECT_EQ(out_, c.out);
  }
  // The number must go into the existing qorused.dat, and its log line into QorUsed.Log, rather
  // than into new upper-case files beside them.
  EXPECT_EQ(Run({"node1", "add", "5559990000"}), kRegisterToolDone);
  EXPECT_EQ(dir_.Read("node1/qorused.dat"),
            RegisterRecord("5551234567") + RegisterRecord("5559990000"));
  EXPECT_NE(dir_.Read("node1/QorUsed.Log").find("sysop alice 5559990000"),
            std::string::npos);
  // With no log beside the named file, one is made under the standard name in that file's
  // directory.
  EXPECT_EQ(Run({"old/REG.BAK", "add", "5559990000"}), kRegisterToolDone);
  EXPECT_TRUE(dir_.Exists("old/QORUSED.LOG"));
  // "new" is neither a directory nor a file yet, so it is taken as the path of a register to
  // create.
  EXPECT_EQ(Run({"new", "add", "5559990000"}), kRegisterToolDone);
  EXPECT_EQ(dir_.Read("new"), RegisterRecord("5559990000"));
}

// Root adding the first number in the BBS user's node: the files it makes
// are the directory owner's, or the doors running as that user could not
// write them; a file that was there keeps its owner.
TEST_F(RegisterToolTest, FilesRootMakesInANodeBelongToTheNodesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  // Made before the chown, which changes the directory alone, so this log still belongs to root
  // when the tool finds it. The register does not exist yet and is the one file the tool has to
  // create.
  dir_.Write("node/QORUSED.LOG", "");
  ASSERT_EQ(chown((dir_ / "node").c_str(), 65534, 65534), 0);
  EXPECT_EQ(Run({"node", "add", "5551234567"}), kRegisterToolDone) << err_;
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "node/QORUSED.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  ASSERT_EQ(stat((dir_ / "node/QORUSED.LOG").c_str(), &st), 0);
  // Appending to an existing log must not hand it over to the directory's owner.
  EXPECT_EQ(st.st_uid, 0u);
}

// The cases include a bad command after a valid directory and an escape byte inside a number,
// which the message must show as ^[ so that it does not reach the terminal raw.
TEST_F(RegisterToolTest, AWrongCommandLineIsNamedAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "qorvetta: no command given\n"},
      {{"frob"}, "qorvetta: unknown command \"frob\"\n"},
      {{".", "frob"}, "qorvetta: unknown command \"frob\"\n"},
      {{"list", "5551234567"},
       "qorvetta: list takes no number (\"5551234567\" given)\n"},
      {{"add"}, "qorvetta: add needs a number\n"},
      {{"add", "555-1234"},
       "qorvetta: \"555-1234\" is not a telephone number as the door stores "
       "one: ten digits, such as 5551234567 or 555-123-4567\n"},
      {{"find", "555\x1b[2J"},
       "qorvetta: \"555^[[2J\" is not a telephone number as the door stores "
       "one: ten digits, such as 5551234567 or 555-123-4567\n"},
      {{"--force", "list"}, "qorvetta: unknown option --force\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.args), kRegisterToolUsage);
    EXPECT_EQ(out_, "");
    // A reverse search limited to position 0 is a prefix test: the specific message has to come
    // first, with the usage text somewhere after it.
    EXPECT_EQ(err_.rfind(c.message, 0), 0u) << err_;
    EXPECT_NE(err_.find("usage: qorvetta --register"), std::string::npos);
  }
  EXPECT_FALSE(dir_.Exists("QORUSED.DAT"));
  EXPECT_FALSE(dir_.Exists("QORUSED.LOG"));
}

// The register and its log are opened as the door opens them: a link or a
// FIFO in their place is refused at once and left as it is.
TEST_F(RegisterToolTest, ALinkOrAFifoIsRefusedAsTheDoorRefusesIt) {
  // The link points at a valid register, so a tool that followed it would succeed. The untouched
  // content checked below shows that neither add nor remove wrote through it.
  dir_.Write("elsewhere", RegisterRecord("5551234567"));
  ASSERT_EQ(symlink("elsewhere", "QORUSED.DAT"), 0);
  for (const char* command : {"list", "check"}) {
    EXPECT_EQ(Run({command}), kRegisterToolFailed) << command;
    EXPECT_EQ(err_, "qorvetta: " + dir_ / "QORUSED.DAT" +
                        ": a symbolic link, where the door takes only the file "
                        "itself (error 75)\n");
  }
  EXPECT_EQ(Run({"add", "5559990000"}), kRegisterToolFailed);
  EXPECT_EQ(Run({"remove", "5551234567"}), kRegisterToolFailed);
  EXPECT_EQ(dir_.Read("elsewhere"), RegisterRecord("5551234567"));

  ASSERT_EQ(unlink("QORUSED.DAT"), 0);
  // A plain open of a FIFO with no process at the other end blocks, so a tool that waited on it
  // would hang the test here instead of failing an expectation.
  ASSERT_EQ(mkfifo("QORUSED.DAT", 0644), 0);
  EXPECT_EQ(Run({"count"}), kRegisterToolFailed);
  EXPECT_EQ(err_, "qorvetta: " + dir_ / "QORUSED.DAT" +
                      ": a FIFO, not a regular file (error 75)\n");
  EXPECT_EQ(Run({"add", "5559990000"}), kRegisterToolFailed);
  EXPECT_NE(err_.find("; nothing was added"), std::string::npos) << err_;

  // A log in the way is passed over when reading, and stops an add before
  // the register is touched.
  ASSERT_EQ(unlink("QORUSED.DAT"), 0);
  // Puts the regular file back under the register's name, so that the log is the only obstacle in
  // what follows.
  ASSERT_EQ(rename("elsewhere", "QORUSED.DAT"), 0);
  unlink("QORUSED.LOG");  // the adds above made it, empty
  // mkfifo fails if the name exists, which is why the log left by the earlier adds is unlinked
  // first.
  ASSERT_EQ(mkfifo("QORUSED.LOG", 0644), 0);
  EXPECT_EQ(Run({"list"}), kRegisterToolDone);
  EXPECT_EQ(out_, "1  5551234567\n");
  EXPECT_EQ(err_,
            "qorvetta: " + dir_ / "QORUSED.LOG" +
                ": a FIFO, not a regular file; who verified the numbers is "
                "not shown\n");
  EXPECT_EQ(Run({"add", "5559990000"}), kRegisterToolFailed);
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
}

TEST_F(RegisterToolTest, AReadOnlyRegisterIsReadButNotChanged) {
  dir_.Write("QORUSED.DAT", RegisterRecord("5551234567"));
  ASSERT_EQ(chmod("QORUSED.DAT", 0444), 0);
  // Lets the child's user into the directory with full rights, so the refusal can only come from
  // the mode of the register itself.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  // Root passes over permission bits, so the calls run without privileges. The child reports
  // through its return value: 1 if reading failed, 2 if remove gave another status, 3 if the
  // message differed, 0 if all went as expected.
  const int result = InUnprivilegedChild([this] {
    if (Run({"find", "5551234567"}) != kRegisterToolDone) return 1;
    if (Run({"remove", "5551234567"}) != kRegisterToolFailed) return 2;
    if (err_ != "qorvetta: " + dir_ / "QORUSED.DAT" +
                    ": Permission denied (error 70)\n") {
      return 3;
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
}

// Another process holding the register: the tool tries as the door does,
// for ten seconds, and says who holds it; freed meanwhile, it goes on.
TEST_F(RegisterToolTest, AHeldLockIsWaitedForTenSecondsAtMost) {
  dir_.Write("QORUSED.DAT", RegisterRecord("5551234567"));
  LockHolder other(dir_ / "QORUSED.DAT");
  ASSERT_TRUE(other.holding());
  // A change and a plain read are both tried: list needs only the shared lock, but the holder
  // keeps that out as well.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"add", "5559990000"}, {"remove", "5551234567"}, {"list"}}) {
    SCOPED_TRACE(args[0]);
    // Time is taken from the fake clock, the same one the tool waits on. The upper bound allows a
    // last retry to overshoot the limit by less than a second.
    const auto start = clock_.Monotonic();
    EXPECT_EQ(Run(args), kRegisterToolLocked);
    const auto waited = clock_.Monotonic() - start;
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_LT(waited, std::chrono::seconds(11));
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find("qorvetta: QORUSED.DAT stayed locked by process "),
              std::string::npos)
        << err_;
    EXPECT_NE(err_.find(" for 10 seconds"), std::string::npos);
  }
  // Giving up must leave no trace: the add neither appended nor logged, and the remove did not cut
  // off the one record, which it would have done with the lock.
  EXPECT_EQ(dir_.Read("QORUSED.DAT"), RegisterRecord("5551234567"));
  EXPECT_EQ(dir_.Read("QORUSED.LOG"), "");

  // The release is set for three seconds of fake time from now, so it falls inside the tool's own
  // wait. The same add that timed out above then gets the lock and finishes in a single run.
  clock_.After(std::chrono::seconds(3), [&other] { other.Release(); });
  EXPECT_EQ(Run({"add", "5559990000"}), kRegisterToolDone) << err_;
  EXPECT_EQ(dir_.Read("QORUSED.DAT"),
            RegisterRecord("5551234567") + RegisterRecord("5559990000"));
}

}  // namespace
}  // namespace qorvetta
