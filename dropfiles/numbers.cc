#include "dropfiles/numbers.h"

#include <cmath>
#include <limits>

namespace qorvetta {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this move every digit out of the int64 range either way.
constexpr int kExponentCap = 100000;

}  // namespace

int64_t NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The significant digits, without leading zeros, and the power of ten by
  // which they are scaled.
  std::string digits;
  int64_t scale = 0;
  bool any_digit = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    any_digit = true;
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      any_digit = true;
      if (!digits.empty() || text[i] != '0') digits += text[i];
      --scale;
    }
  }
  if (!any_digit) return 0;
  // An exponent counts only when a digit follows its letter (and sign).
  if (i < text.size() &&
      (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      int64_t exponent = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (text[j] - '0');
      }
      scale += exp_negative ? -exponent : exponent;
    }
  }
  if (digits.empty()) return 0;

  // Split into the integer part and the dropped fraction.
  const int64_t length = static_cast<int64_t>(digits.size());
  const int64_t integer_length = length + scale;
  constexpr uint64_t kMaxMagnitude =
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  const uint64_t limit = negative ? kMaxMagnitude : kMaxMagnitude - 1;
  if (integer_length > 19)
    return negative ? std::numeric_limits<int64_t>::min()
                    : std::numeric_limits<int64_t>::max();
  uint64_t magnitude = 0;
  bool saturated = false;
  for (int64_t k = 0; k < integer_length; ++k) {
    const uint64_t d = k < length ? static_cast<uint64_t>(digits[k] - '0') : 0;
    if (magnitude > (limit - d) / 10) {
      saturated = true;
      break;
    }
    magnitude = magnitude * 10 + d;
  }
  if (!saturated && integer_length < length) {
    // Round the dropped digits: above a half up, a half exactly to even.
    const int64_t first = integer_length < 0 ? 0 : integer_length;
    int compare;  // dropped part against one half
    if (integer_length < 0) {
      compare = -1;  // below 0.1
    } else {
      const char lead = digits[first];
      compare = lead > '5' ? 1 : lead < '5' ? -1 : 0;
      if (compare == 0) {
        for (int64_t k = first + 1; k < length; ++k) {
          if (digits[k] != '0') {
            compare = 1;
            break;
          }
        }
      }
    }
    if (compare > 0 || (compare == 0 && magnitude % 2 == 1)) {
      if (magnitude == limit) {
        saturated = true;
      } else {
        ++magnitude;
      }
    }
  }
  if (saturated) {
    return negative ? std::numeric_limits<int64_t>::min()
                    : std::numeric_limits<int64_t>::max();
  }
  if (negative) {
    return magnitude == kMaxMagnitude ? std::numeric_limits<int64_t>::min()
                                      : -static_cast<int64_t>(magnitude);
  }
  return static_cast<int64_t>(magnitude);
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
