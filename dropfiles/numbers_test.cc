/*
 * Runs tables of texts and doubles through the conversions and compares the integers they give.
 * Many cases sit where a result flips: ties between neighbours, digits too fine for a double, and
 * the ends of the 32-bit and 64-bit ranges.
 */
#include "dropfiles/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace qorvetta {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(NumericValueTest, TakesTheLeadingNumberRoundedHalfToEven) {
  // "25e-1" keeps the digits 25 with scale -1: the integer part is 2, the dropped 5 is a tie, and
  // 2 is already even. "9223372036854775807.5" is also a tie, but its odd integer part is at the
  // limit, so it saturates instead of growing.
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"  -7", -7},
      {"\t+8 minutes", 8},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {".5", 0},
      {"1.5", 2},
      {"0.51", 1},
      {"0.4999999999999999999999", 0},
      {"2.5000000000000000000001", 3},
      {"0.05", 0},
      {"-0.4", 0},
      {"1 2", 1},
      {"1,000", 1},
      {"1.2.3", 1},
      {"-", 0},
      {"- 5", 0},
      {"007", 7},
      {"1e3", 1000},
      {"2.5E1", 25},
      {"25e-1", 2},
      {"1D2", 100},
      {"12e", 12},
      {"12e+x", 12},
      {"1e-400", 0},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775806.5", 9223372036854775806},
      {"9223372036854775807.5", kMax},
      {"99999999999999999999", kMax},
      {"-99999999999999999999", kMin},
      {"1e400", kMax},
      {"-1e400", kMin},
      {"1e99999999999999999999", kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumericValue(c.text), c.value);
  }
}

TEST(NumericValueTest, ThirtyTwoBitFormSaturates) {
  EXPECT_EQ(NumericValue32("2147483647"), 2147483647);
  EXPECT_EQ(NumericValue32("2147483648"), 2147483647);
  EXPECT_EQ(NumericValue32("-2147483649"), -2147483647 - 1);
  // "32768" is one above the signed 16-bit range and must pass unchanged.
  EXPECT_EQ(NumericValue32("32768"), 32768);
}

TEST(NumericValueTest, HugeInputIsReadInOnePass) {
  EXPECT_EQ(NumericValue(std::string(1 << 20, '9')), kMax);
  // Leading zeros only lower the scale, so the digits kept are just "1".
  EXPECT_EQ(NumericValue("0." + std::string(1 << 20, '0') + "1"), 0);
}

TEST(DecimalTextTest, WritesDigitsWithMinusSign) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(-42), "-42");
  EXPECT_EQ(DecimalText(kMin), "-9223372036854775808");
}

TEST(RoundHalfEvenTest, RoundsTiesToTheEvenNeighbour) {
  // -0.5 truncates to 0, is lowered to -1, and goes back to 0 because -1 is odd.
  // 9223372036854774784 is the largest double below 2^63, hence kMax - 1023.
  struct Case {
    double value;
    int64_t rounded;
  } cases[] = {
      {28.5, 28},
      {29.5, 30},
      {-0.5, 0},
      {-1.5, -2},
      {0.49, 0},
      {2.51, 3},
      {-2.51, -3},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-9223372036854775808.0, kMin},
      {9223372036854774784.0, kMax - 1023},
      {4503599627370495.5, 4503599627370496},
      {-4503599627370495.5, -4503599627370496},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded);
  }
}

}  // namespace
}  // namespace qorvetta
