// Field codecs for PCBoard's binary records (PCBOARD.SYS, the users file,
// USERS.SYS). Integers are little-endian two's complement, least-significant
// byte first; text fields are fixed-width byte fields, blank-filled on the
// right when written and cut on the right when longer. Offsets are into a
// record image held as a byte string; a field that does not lie wholly in the
// image is a programming error and throws std::out_of_range.
#ifndef QORVETTA_DROPFILES_BINARY_CODEC_H_
#define QORVETTA_DROPFILES_BINARY_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/blanks.h"

namespace qorvetta {

// One field of a record: where it starts and how many bytes it takes.
struct FieldSpan {
  size_t offset;
  size_t size;
};

uint8_t GetByte(std::string_view record, size_t offset);
void PutByte(std::string& record, size_t offset, uint8_t value);
int16_t GetInt16LE(std::string_view record, size_t offset);
void PutInt16LE(std::string& record, size_t offset, int16_t value);
int32_t GetInt32LE(std::string_view record, size_t offset);
void PutInt32LE(std::string& record, size_t offset, int32_t value);

// Stores the low 16 bits of `value` (a wider number cut without a message).
void PutLow16(std::string& record, size_t offset, int64_t value);
// Stores `value` as int16; a value outside -32768..32767 is Fault 6
// ("Overflow"), naming `what`.
void PutInt16Checked(std::string& record, size_t offset, int64_t value,
                     std::string_view what);
// Stores `value` as one byte; a value outside 0..255 is Fault 5 ("Illegal
// Function Call", as a character code out of range is), naming `what`.
void PutByteChecked(std::string& record, size_t offset, int64_t value,
                    std::string_view what);

// The field's bytes exactly as they stand.
std::string GetField(std::string_view record, FieldSpan field);
// Writes `text` into the field, blank-filled on the right, cut when longer.
void PutField(std::string& record, FieldSpan field, std::string_view text);

// Every zero byte turned into a blank.
std::string ZeroBytesToBlanks(std::string_view text);

// PCBoard's two-byte switches: "-1" is yes, anything else no.
bool GetPcbFlag(std::string_view record, size_t offset);
// Writes "-1" for yes and " 0" for no.
void PutPcbFlag(std::string& record, size_t offset, bool flag);

// YYMMDD to MM-DD-YY: characters 3-4, "-", 5-6, "-", 1-2. A shorter text
// gives the parts it has; an empty text gives an empty date.
std::string YymmddToMmDdYy(std::string_view yymmdd);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_BINARY_CODEC_H_
