// Numbers taken from drop-file text: the value of the text's leading number
// (leading blanks and tabs skipped, an optional sign, digits with an optional
// decimal point and fraction, and an exponent "E5"/"D-2" as BASIC reads it;
// reading stops at the first character that cannot continue it, none gives
// 0), rounded to the nearest integer with ties to the even neighbour. "12abc"
// is 12, "2.5" is 2, "3.5" is 4, "" is 0. The digits are taken exactly, so a
// long number is never blurred by floating point.
#ifndef QORVETTA_DROPFILES_NUMBERS_H_
#define QORVETTA_DROPFILES_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qorvetta {

// The rounded value, saturated to the range of int64_t.
int64_t NumericValue(std::string_view text);
// The same, saturated to the range of int32_t.
int32_t NumericValue32(std::string_view text);
// A number as decimal digits with a leading "-" when negative, no blank.
std::string DecimalText(int64_t value);
// Rounds half to even: 28.5 gives 28, 29.5 gives 30.
int64_t RoundHalfEven(double value);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_NUMBERS_H_
