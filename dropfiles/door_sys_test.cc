#include <gtest/gtest.h>

#include <string>

#include "dropfiles/drop_files.h"
#include "dropfiles/line_file.h"
#include "platform/fault.h"
#include "tests/fixtures/sample_drop_files.h"
#include "tests/fixtures/text_file_fixture.h"

namespace qorvetta {
namespace {

// Pairs a read and a write on the same DOOR.SYS, with the record c_ carrying the state from one to
// the other.
class DoorSysTest : public TextDropFileTest {
 protected:
  void Read(const Lines& lines, std::string_view eol = "\r\n") {
    Place("DOOR.SYS", lines, eol);
    ReadDoorSys(c_, host_);
  }
  Lines WriteBack() {
    WriteDoorSys(c_, host_);
    return Written("DOOR.SYS");
  }
};

TEST_F(DoorSysTest, EveryLineFillsItsField) {
  Read(kDoorSys52);
  // Each value is turned into text so that one loop can compare strings, numbers and flags, and a
  // failure names the field. The logon minute counts from midnight: 13:45 is 13 * 60 + 45 = 825.
  struct Field {
    const char* name;
    std::string actual;
    std::string expected;
  } fields[] = {
      {"DropFileKind", std::to_string(static_cast<Int>(c_.DropFileKind)), "3"},
      {"ComPort", c_.ComPort, "COM2:"},
      {"ComPortNumber", std::to_string(c_.ComPortNumber), "2"},
      {"BaudRate", c_.BaudRate, "14400"},
      {"BaudRateText", c_.BaudRateText, "14400"},
      {"DataBits", std::to_string(c_.DataBits), "8"},
      {"NodeNumber", std::to_string(c_.NodeNumber), "3"},
      {"PortRate", c_.PortRate, "38400"},
      {"LocalDisplayOn", YesNo(c_.LocalDisplayOn), "Y"},
      {"PrinterOn", YesNo(c_.PrinterOn), "N"},
      {"PageBell", YesNo(c_.PageBell), "Y"},
      {"CallerAlarm", YesNo(c_.CallerAlarm), "N"},
      {"UserName", c_.UserName, "JOHN Q PUBLIC"},
      {"City", c_.City, "SPRINGFIELD, IL"},
      {"HomePhone", c_.HomePhone, "217-555-0100"},
      {"DataPhone", c_.DataPhone, "217-555-0199"},
      {"Password", c_.Password, "SECRET"},
      {"SecurityLevel", std::to_string(c_.SecurityLevel), "110"},
      {"StartSecurityLevel", std::to_string(c_.StartSecurityLevel), "110"},
      {"TimesOn", std::to_string(c_.TimesOn), "42"},
      {"LastCallDate", c_.LastCallDate, "12-01-95"},
      {"SecondsLeft", c_.SecondsLeft, "3600"},
      {"MinutesLeft", std::to_string(c_.MinutesLeft), "60"},
      {"GraphicsMode", c_.GraphicsMode, "GR"},
      {"Color", YesNo(c_.Color), "Y"},
      {"PageLength", std::to_string(c_.PageLength), "24"},
      {"ExpertMode", c_.ExpertMode, "N"},
      {"Conferences", c_.Conferences, "1,2,3"},
      {"ConferenceExited", c_.ConferenceExited, "2"},
      {"ExpirationDate", c_.ExpirationDate, "12-31-99"},
      {"RecordNumber", std::to_string(c_.RecordNumber), "17"},
      {"DefaultProtocol", c_.DefaultProtocol, "Z"},
      {"Uploads", std::to_string(c_.Uploads), "5"},
      {"Downloads", std::to_string(c_.Downloads), "9"},
      {"DailyDownloadK", std::to_string(c_.DailyDownloadK), "100"},
      {"MaxDailyDownloadK", std::to_string(c_.MaxDailyDownloadK), "5000"},
      {"BirthDate", c_.BirthDate, "01-02-70"},
      {"MainPath", c_.MainPath, "C:\\BBS\\"},
      {"GenPath", c_.GenPath, "C:\\BBS\\GEN\\"},
      {"DropSysopName", c_.DropSysopName, "PAT SYSOP"},
      {"Alias", c_.Alias, "JQP"},
      {"EventTime", c_.EventTime, "02:00"},
      {"ErrorCorrected", YesNo(c_.ErrorCorrected), "Y"},
      {"AnsiCapable", c_.AnsiCapable, "Y"},
      {"RecordLocking", YesNo(c_.RecordLocking), "Y"},
      {"DefaultColor", std::to_string(c_.DefaultColor), "7"},
      {"TimeCredits", std::to_string(c_.TimeCredits), "3"},
      {"LastScanDate", c_.LastScanDate, "11-30-95"},
      {"LogonTime", c_.LogonTime, "13:45"},
      {"LogonMinute", std::to_string(c_.LogonMinute), "825"},
      {"LastCallTime", c_.LastCallTime, "09:12"},
      {"MaxDailyFiles", std::to_string(c_.MaxDailyFiles), "50"},
      {"FilesToday", std::to_string(c_.FilesToday), "4"},
      {"UploadK", std::to_string(c_.UploadK), "250"},
      {"DownloadK", std::to_string(c_.DownloadK), "1250"},
      {"Comment", c_.Comment, "A good caller"},
      {"DoorsOpened", std::to_string(c_.DoorsOpened), "6"},
      {"MessagesLeft", std::to_string(c_.MessagesLeft), "12"},
      {"LocalMode", YesNo(c_.LocalMode), "N"},
  };
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
  // The reader hands its location number to the host when it looks for the file; a missing file
  // faults with the same 30.
  EXPECT_EQ(host_.checked_location, 30);
}

TEST_F(DoorSysTest, ShortFileReadsEmptyLines) {
  Read(FirstLines(kDoorSys52, 31));
  EXPECT_EQ(c_.BirthDate, "");
  EXPECT_EQ(c_.MainPath, "");
  EXPECT_EQ(c_.MessagesLeft, 0);
}

// Envy writes all 52 lines with the two paths empty; an older BBS stops
// after the birth date or a path.
TEST_F(DoorSysTest, AsManyLinesComeBackAsWereReadAndAtLeast32) {
  // An empty line still counts as a line. The case cut at 34 ends in an empty path and must come
  // back with 34 lines, not 32 or 33.
  const Lines no_paths = WithLines(kDoorSys52, {{33, ""}, {34, ""}});
  struct Case {
    const char* name;
    Lines lines;
    size_t written;
  } cases[] = {
      {"52 with empty paths", no_paths, 52},
      {"34 with an empty general path", FirstLines(no_paths, 34), 34},
      {"33", FirstLines(kDoorSys52, 33), 33},
      {"32", FirstLines(kDoorSys52, 32), 32},
      {"31", FirstLines(kDoorSys52, 31), 32},
      {"20", FirstLines(kDoorSys52, 20), 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new record drops what the previous, longer file left behind.
    c_ = CallerRecord();
    Read(k.lines);
    c_.MinutesLeftNow = 60;
    Lines expected = k.lines;
    // Growing the list adds empty strings: the 31-line file gains one and the 20-line file twelve.
    // The longer files keep their size.
    expected.resize(k.written);
    EXPECT_EQ(WriteBack(), expected);
  }
}

TEST_F(DoorSysTest, MissingLogonTimeIsTheCurrentTime) {
  Read(FirstLines(kDoorSys52, 43));
  EXPECT_EQ(c_.LogonTime, "14:05");
  EXPECT_EQ(c_.LogonMinute, 14 * 60 + 5);
}

TEST_F(DoorSysTest, PortLineDecidesLocalMode) {
  struct Case {
    std::string line1;
    std::string com_port;
    Int number;
    std::string baud_rate;
  } cases[] = {
      {"LOCAL", "COM0:", 0, "LOCAL"},   {"local", "COM0:", 0, "LOCAL"},
      {"Local", "COM0:", 0, "LOCAL"},   {"COM0:", "COM0:", 0, "LOCAL"},
      {"COM16:", "COM16:", 0, "LOCAL"}, {"COM15:", "COM15:", 15, "14400"},
      {"COM1:", "COM1:", 1, "14400"},   {"COM1", "COM1", 1, "14400"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line1);
    c_ = CallerRecord();
    Read(WithLine(kDoorSys52, 1, k.line1));
    EXPECT_EQ(c_.ComPort, k.com_port);
    EXPECT_EQ(c_.ComPortNumber, k.number);
    EXPECT_EQ(c_.BaudRate, k.baud_rate);
    // Local mode and the LOCAL rate are set together, so the expected rate also tells the expected
    // mode.
    EXPECT_EQ(c_.LocalMode, k.baud_rate == "LOCAL");
    c_.MinutesLeftNow = 60;
    Lines written = WriteBack();
    EXPECT_EQ(written[0], k.line1);  // lines 1 and 2 as read, whatever the
    EXPECT_EQ(written[1], "14400");  // mode
  }
}

TEST_F(DoorSysTest, PortLineShorterThanThreeIsIllegalFunctionCall) {
  // Both texts are too short to be a port line, and the reader faults on them before it takes any
  // field from the lines.
  for (std::string line1 : {"", "C1"}) {
    SCOPED_TRACE(line1);
    Place("DOOR.SYS", WithLine(kDoorSys52, 1, line1));
    try {
      ReadDoorSys(c_, host_);
      // ADD_FAILURE lets the loop go on to the second text, where FAIL would leave the test.
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), kIllegalFunctionCall);
    }
  }
}

TEST_F(DoorSysTest, GraphicsModeIsUpperCasedAndGivesColour) {
  // The mode is stored in upper case, and colour follows from GR or RIP alone, so NG and an empty
  // line give none.
  struct Case {
    std::string line20;
    std::string mode;
    bool color;
  } cases[] = {{"gr", "GR", true},   {"GR", "GR", true},  {"RIP", "RIP", true},
               {"rip", "RIP", true}, {"NG", "NG", false}, {"", "", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line20);
    Read(WithLine(kDoorSys52, 20, k.line20));
    EXPECT_EQ(c_.GraphicsMode, k.mode);
    EXPECT_EQ(c_.Color, k.color);
  }
}

// Only a date is converted; any other text, such as the "Never." of a first
// call, is taken as it is. The line goes back as read.
TEST_F(DoorSysTest, LastCallDateBecomesMonthDayYearWithDashes) {
  // A date has 8 or 10 characters, with digits everywhere but in the third and sixth places, where
  // any other character will do, as the dots show. 12/01/995 has nine characters and 1/5/95 six,
  // so both stay as they are; 12/0a/95 has a letter where a digit belongs. The last case is ten
  // characters long only through its blanks, and converts because they are gone by the time the
  // date is checked.
  struct Case {
    std::string line17;
    std::string date;
  } cases[] = {{"12/01/95", "12-01-95"},
               {"12-01-95", "12-01-95"},
               {"12/01/1995", "12-01-95"},
               {"12.01.95", "12-01-95"},
               {"", ""},
               {"Never.", "Never."},
               {"Never", "Never"},
               {"1/5/95", "1/5/95"},
               {"12/01/995", "12/01/995"},
               {"12/0a/95", "12/0a/95"},
               {" 12/01/95 ", "12-01-95"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line17);
    Read(WithLine(kDoorSys52, 17, k.line17));
    EXPECT_EQ(c_.LastCallDate, k.date);
    c_.MinutesLeftNow = 60;
    EXPECT_EQ(WriteBack()[16], k.line17);
  }
}

// A switch the sysop turns goes back as "Y" or "N"; one left alone, and
// every other flag, as read.
TEST_F(DoorSysTest, FlagsNeedUpperCaseY) {
  const Lines lines =
      WithLines(kDoorSys52, {{6, "y"}, {7, "y"}, {38, "y"}, {40, "y"}});
  Read(lines);
  EXPECT_FALSE(c_.ErrorCorrected);
  EXPECT_FALSE(c_.LocalDisplayOn);
  EXPECT_FALSE(c_.PrinterOn);
  EXPECT_FALSE(c_.RecordLocking);
  c_.MinutesLeftNow = 60;
  c_.PrinterOn = true;
  EXPECT_EQ(WriteBack(), WithLine(lines, 7, "Y"));
}

TEST_F(DoorSysTest, RunChangesAreWrittenBack) {
  Read(kDoorSys52);
  // One change for each kind of line the door writes: the minutes down to 0, a negative level, and
  // a switch turned each way. Comparing the whole file shows that no other line moved.
  c_.MinutesLeftNow = 0;
  c_.SecurityLevel = -20;
  c_.PrinterOn = true;
  c_.LocalDisplayOn = false;
  Lines expected = WithLine(kDoorSys52, 19, "0");
  expected = WithLine(expected, 15, "-20");
  expected = WithLine(expected, 7, "Y");
  expected = WithLine(expected, 6, "N");
  EXPECT_EQ(WriteBack(), expected);
}

TEST_F(DoorSysTest, NumbersBeyondTheDosWidthsComeBackAsGiven) {
  Lines lines = WithLine(kDoorSys52, 15, "3000000000");
  lines = WithLine(lines, 16, "40000");
  Read(lines);
  EXPECT_EQ(c_.SecurityLevel, 3000000000);
  c_.MinutesLeftNow = 60;
  EXPECT_EQ(WriteBack(), lines);
}

TEST_F(DoorSysTest, MissingFileFaultsAtLocation30) {
  // The path is set by hand and no file is placed, so the reader has nothing to find.
  c_.DropFilePath = dir_ / "DOOR.SYS";
  try {
    ReadDoorSys(c_, host_);
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_EQ(f.location(), 30);
  }
}

TEST_F(DoorSysTest, NamesAreResolvedWithoutRegardToCase) {
  // The file on disk has a lower-case name and the record an upper-case one, so both reader and
  // writer must find the existing file on a file system that tells the two apart.
  dir_.Write("door.sys", JoinLines(kDoorSys52));
  c_.DropFilePath = dir_ / "DOOR.SYS";
  ReadDoorSys(c_, host_);
  c_.MinutesLeftNow = 60;
  WriteDoorSys(c_, host_);
  EXPECT_EQ(Written("door.sys"), kDoorSys52);
  EXPECT_FALSE(dir_.Exists("DOOR.SYS"));  // no second file beside it
}

}  // namespace
}  // namespace qorvetta
