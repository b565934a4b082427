/*
 * Pins down the exact bytes the record codecs produce and accept, mostly through small tables of
 * cases. Numbers are compared with hand-built byte strings, so a matching mistake in a getter and
 * its putter would still show. Several records carry marker characters around the field to reveal
 * a write that spills over. The refusal cases also check that the record is unchanged after the
 * throw.
 */
#include "dropfiles/binary_codec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/fault.h"

namespace qorvetta {
namespace {

// Two bytes, least-significant first.
std::string Le16(unsigned lo, unsigned hi) {
  // The braces build the string from two separate characters, so a zero byte counts as content
  // instead of ending the text.
  return {static_cast<char>(lo), static_cast<char>(hi)};
}

TEST(BinaryCodecTest, Int16IsLittleEndianTwosComplement) {
  struct Case {
    std::string bytes;
    int16_t value;
  } cases[] = {
      {Le16(0x00, 0x00), 0},      {Le16(0x34, 0x12), 0x1234},
      {Le16(0xFF, 0xFF), -1},     {Le16(0xFF, 0x7F), 32767},
      {Le16(0x00, 0x80), -32768}, {Le16(0xF0, 0x88), -30480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The x and y frame the number at offset 1; comparing whole records proves that neither
    // neighbour was overwritten.
    const std::string record = "x" + c.bytes + "y";
    EXPECT_EQ(GetInt16LE(record, 1), c.value);
    std::string written = "x??y";
    PutInt16LE(written, 1, c.value);
    EXPECT_EQ(written, record);
  }
}

TEST(BinaryCodecTest, Int32IsLittleEndianTwosComplement) {
  const std::string bytes = Le16(0x78, 0x56) + Le16(0x34, 0x12);
  EXPECT_EQ(GetInt32LE(bytes, 0), 0x12345678);
  std::string written(4, '\0');
  PutInt32LE(written, 0, -2);
  EXPECT_EQ(written, Le16(0xFE, 0xFF) + Le16(0xFF, 0xFF));
  EXPECT_EQ(GetInt32LE(written, 0), -2);
}

TEST(BinaryCodecTest, WidthRulesForWrittenNumbers) {
  std::string r(2, '\0');
  // 35056 is 0x88F0, stored low byte first as F0 88; read back as int16 it would be -30480.
  PutLow16(r, 0, 35056);  // a day number above the int16 range
  EXPECT_EQ(r, Le16(0xF0, 0x88));
  PutLow16(r, 0, 70000);
  EXPECT_EQ(r, Le16(0x70, 0x11));
  PutLow16(r, 0, -1);
  EXPECT_EQ(r, Le16(0xFF, 0xFF));

  PutInt16Checked(r, 0, -32768, "x");
  EXPECT_EQ(r, Le16(0x00, 0x80));
  struct Bad {
    int64_t value;
    int error;
    // A function pointer lets one loop drive both checked putters, which share this signature.
    void (*put)(std::string&, size_t, int64_t, std::string_view);
  } bad[] = {
      {32768, kOverflow, PutInt16Checked},
      {-32769, kOverflow, PutInt16Checked},
      {256, kIllegalFunctionCall, PutByteChecked},
      {-1, kIllegalFunctionCall, PutByteChecked},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.value);
    std::string untouched = "ab";
    try {
      b.put(untouched, 0, b.value, "field");
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.error_number(), b.error);
    }
    // Holds because the range test throws before the first byte is stored.
    EXPECT_EQ(untouched, "ab");
  }
  PutByteChecked(r, 1, 255, "x");
  EXPECT_EQ(GetByte(r, 1), 255);
}

TEST(BinaryCodecTest, TextFieldsAreBlankFilledAndCut) {
  std::string r = "[....]";
  PutField(r, {1, 4}, "AB");
  EXPECT_EQ(r, "[AB  ]");
  PutField(r, {1, 4}, "ABCDEFG");
  EXPECT_EQ(r, "[ABCD]");
  PutField(r, {1, 4}, "");
  EXPECT_EQ(r, "[    ]");
  // The explicit lengths are needed because a string built from the bare literal would stop at the
  // embedded zero.
  EXPECT_EQ(GetField(std::string("ab\0cd", 5), {1, 3}), std::string("b\0c", 3));

  EXPECT_EQ(TrimBlanks("  JOHN DOE  "), "JOHN DOE");
  EXPECT_EQ(TrimBlanks("    "), "");
  // A zero byte is not a blank to TrimBlanks, so it stays at the end and shields whatever stands
  // before it.
  EXPECT_EQ(TrimBlanks(std::string(" A\0", 3)), std::string("A\0", 2));
  EXPECT_EQ(ZeroBytesToBlanks(std::string("A\0B\0", 4)), "A B ");
}

TEST(BinaryCodecTest, SwitchesReadMinusOneAsYesAndWriteBlankZero) {
  struct Case {
    const char* bytes;
    bool flag;
  } cases[] = {{"-1", true},  {" 0", false}, {"0 ", false},
               {"1 ", false}, {"  ", false}, {" -", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(GetPcbFlag(std::string("#") + c.bytes, 1), c.flag);
  }
  std::string r = "#??#";
  PutPcbFlag(r, 1, true);
  EXPECT_EQ(r, "#-1#");
  PutPcbFlag(r, 1, false);
  EXPECT_EQ(r, "# 0#");
}

TEST(BinaryCodecTest, DatesFromYymmddToMmDdYy) {
  struct Case {
    const char* yymmdd;
    const char* mm_dd_yy;
  } cases[] = {
      {"951224", "12-24-95"},
      {"000101", "01-01-00"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yymmdd);
    EXPECT_EQ(YymmddToMmDdYy(c.yymmdd), c.mm_dd_yy);
  }
  // A short text gives the parts it has and never reads past its end.
  EXPECT_EQ(YymmddToMmDdYy("9512"), "12--95");
}

TEST(BinaryCodecTest, FieldsOutsideTheRecordAreRefused) {
  std::string r(4, '\0');
  EXPECT_THROW(GetInt16LE(r, 3), std::out_of_range);
  EXPECT_THROW(PutInt32LE(r, 1, 0), std::out_of_range);
  // Even an empty field is refused once its offset lies beyond the end: 5 > 4.
  EXPECT_THROW(PutField(r, {5, 0}, ""), std::out_of_range);
  // PutInt32LE at offset 1 had room for three of its four bytes, yet none may be written.
  EXPECT_EQ(r, std::string(4, '\0'));
}

}  // namespace
}  // namespace qorvetta
