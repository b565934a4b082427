#include "dropfiles/numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qorvetta {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this move every digit out of the int64 range either way.
constexpr int kExponentCap = 100000;

constexpr uint64_t kMaxMagnitude =
    static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;

// A text's leading number as written: its sign, its significant digits
// (without leading zeros), and the power of ten by which they are scaled.
struct WrittenNumber {
  bool negative = false;
  std::string digits;
  int64_t scale = 0;
};

// Takes the digits at `i` into `number`; each one after the decimal point
// lowers the scale. True when there was one.
bool TakeDigits(std::string_view text, size_t& i, bool after_point,
                WrittenNumber& number) {
  bool any = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    any = true;
    if (!number.digits.empty() || text[i] != '0') number.digits += text[i];
    if (after_point) --number.scale;
  }
  return any;
}

// The exponent at `i` ("E5", "d-2"), capped; 0 when no digit follows its
// letter and sign, which then do not count.
int64_t ExponentAt(std::string_view text, size_t i) {
  if (i >= text.size() ||
      std::string_view("eEdD").find(text[i]) == std::string_view::npos) {
    return 0;
  }
  size_t j = i + 1;
  bool negative = false;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
    negative = text[j] == '-';
    ++j;
  }
  int64_t exponent = 0;
  for (; j < text.size() && IsDigit(text[j]); ++j) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (text[j] - '0');
  }
  return negative ? -exponent : exponent;
}

// The leading number of `text`, or nothing when no digit comes before where
// an exponent could.
std::optional<WrittenNumber> ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  WrittenNumber number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.negative = text[i] == '-';
    ++i;
  }
  bool any_digit = TakeDigits(text, i, false, number);
  if (i < text.size() && text[i] == '.') {
    ++i;
    any_digit = TakeDigits(text, i, true, number) || any_digit;
  }
  if (!any_digit) return std::nullopt;
  number.scale += ExponentAt(text, i);
  return number;
}

// The digits dropped after the first `kept` against one half: below (-1),
// exactly (0) or above (1). With `kept` below 0 they are all below 0.1.
int DroppedAgainstHalf(const std::string& digits, int64_t kept) {
  if (kept < 0) return -1;
  const char lead = digits[static_cast<size_t>(kept)];
  if (lead != '5') return lead > '5' ? 1 : -1;
  for (size_t k = static_cast<size_t>(kept) + 1; k < digits.size(); ++k) {
    if (digits[k] != '0') return 1;
  }
  return 0;
}

// The number's magnitude rounded to a whole one, a half to the even
// neighbour; nothing when it exceeds `limit`.
std::optional<uint64_t> RoundedMagnitude(const WrittenNumber& number,
                                         uint64_t limit) {
  const auto length = static_cast<int64_t>(number.digits.size());
  const int64_t integer_length = length + number.scale;
  if (integer_length > 19) return std::nullopt;
  uint64_t magnitude = 0;
  for (int64_t k = 0; k < integer_length; ++k) {
    const uint64_t d =
        k < length ? static_cast<uint64_t>(number.digits[k] - '0') : 0;
    if (magnitude > (limit - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  if (integer_length >= length) return magnitude;
  const int dropped = DroppedAgainstHalf(number.digits, integer_length);
  if (dropped > 0 || (dropped == 0 && magnitude % 2 == 1)) {
    if (magnitude == limit) return std::nullopt;
    ++magnitude;
  }
  return magnitude;
}

}  // namespace

int64_t NumericValue(std::string_view text) {
  const std::optional<WrittenNumber> number = ReadNumber(text);
  if (!number || number->digits.empty()) return 0;
  const bool negative = number->negative;
  const std::optional<uint64_t> magnitude =
      RoundedMagnitude(*number, negative ? kMaxMagnitude : kMaxMagnitude - 1);
  if (!magnitude) {
    return negative ? std::numeric_limits<int64_t>::min()
                    : std::numeric_limits<int64_t>::max();
  }
  if (!negative) return static_cast<int64_t>(*magnitude);
  return *magnitude == kMaxMagnitude ? std::numeric_limits<int64_t>::min()
                                     : -static_cast<int64_t>(*magnitude);
}

int32_t NumericValue32(std::string_view text) {
  const int64_t v = NumericValue(text);
  if (v > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (v < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(v);
}

std::string DecimalText(int64_t value) { return std::to_string(value); }

int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact in a double; anything at or beyond it saturates.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (value >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (value < -kTwo63) return std::numeric_limits<int64_t>::min();
  // In this range the conversion is exact for whole numbers and truncates
  // towards zero otherwise; done on integers, it needs nothing of libm.
  int64_t floor = static_cast<int64_t>(value);
  if (static_cast<double>(floor) > value) --floor;
  const double fraction = value - static_cast<double>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && floor % 2 != 0)) ++floor;
  return floor;
}

}  // namespace qorvetta
