/*
 * Reads and writes numbers, text and two-character flags at byte offsets inside a record held as a
 * string. Getters and putters alike pass through CheckBounds before they touch a byte, so a
 * refused write leaves the record as it was, and a successful one never changes its length. The
 * wider putters reduce to PutLittleEndian, PutByte or PutField, while the checked ones test the
 * value's range first. The date and zero-byte helpers work on text alone and return new strings.
 */
#include "dropfiles/binary_codec.h"

#include <limits>
#include <stdexcept>

#include "platform/fault.h"

namespace qorvetta {

namespace {

// Testing the offset first keeps the unsigned subtraction from wrapping below zero, and comparing
// against the remainder avoids an overflow in offset + size. In a 4-byte record, offset 3 with
// size 2 fails because 2 > 1, while offset 4 with size 0 passes.
void CheckBounds(size_t record_size, size_t offset, size_t size) {
  if (offset > record_size || size > record_size - offset) {
    throw std::out_of_range("record field " + std::to_string(offset) + "+" +
                            std::to_string(size) + " outside " +
                            std::to_string(record_size) + " bytes");
  }
}

uint8_t At(std::string_view record, size_t offset) {
  // Plain char may be signed, so without this cast a byte such as 0xF0 would widen with its high
  // bits set and spoil the value being assembled.
  return static_cast<uint8_t>(record[offset]);
}

void PutLittleEndian(std::string& record, size_t offset, uint32_t value,
                     size_t size) {
  CheckBounds(record.size(), offset, size);
  for (size_t i = 0; i < size; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

uint8_t GetByte(std::string_view record, size_t offset) {
  CheckBounds(record.size(), offset, 1);
  return At(record, offset);
}

void PutByte(std::string& record, size_t offset, uint8_t value) {
  CheckBounds(record.size(), offset, 1);
  record[offset] = static_cast<char>(value);
}

int16_t GetInt16LE(std::string_view record, size_t offset) {
  CheckBounds(record.size(), offset, 2);
  // Bytes F0 88 combine to 0x88F0, or 35056, which the signed cast then turns into -30480.
  const uint16_t value = static_cast<uint16_t>(
      At(record, offset) |
      (static_cast<uint16_t>(At(record, offset + 1)) << 8));
  return static_cast<int16_t>(value);
}

void PutInt16LE(std::string& record, size_t offset, int16_t value) {
  PutLittleEndian(record, offset, static_cast<uint16_t>(value), 2);
}

int32_t GetInt32LE(std::string_view record, size_t offset) {
  CheckBounds(record.size(), offset, 4);
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(At(record, offset + i)) << (8 * i);
  }
  return static_cast<int32_t>(value);
}

void PutInt32LE(std::string& record, size_t offset, int32_t value) {
  PutLittleEndian(record, offset, static_cast<uint32_t>(value), 4);
}

void PutLow16(std::string& record, size_t offset, int64_t value) {
  // 70000 is 0x11170, so the mask leaves 0x1170 and the bytes 70 11 are stored.
  PutLittleEndian(record, offset, static_cast<uint32_t>(value & 0xFFFF), 2);
}

void PutInt16Checked(std::string& record, size_t offset, int64_t value,
                     std::string_view what) {
  // The range is tested on the 64-bit value, before the narrowing cast could hide an overflow.
  if (value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max()) {
    throw Fault(kOverflow, "",
                std::string(what) + " " + std::to_string(value) +
                    " does not fit 16 bits");
  }
  PutInt16LE(record, offset, static_cast<int16_t>(value));
}

void PutByteChecked(std::string& record, size_t offset, int64_t value,
                    std::string_view what) {
  if (value < 0 || value > 255) {
    throw Fault(kIllegalFunctionCall, "",
                std::string(what) + " " + std::to_string(value) +
                    " does not fit one byte");
  }
  PutByte(record, offset, static_cast<uint8_t>(value));
}

std::string GetField(std::string_view record, FieldSpan field) {
  CheckBounds(record.size(), field.offset, field.size);
  return std::string(record.substr(field.offset, field.size));
}

void PutField(std::string& record, FieldSpan field, std::string_view text) {
  CheckBounds(record.size(), field.offset, field.size);
  for (size_t i = 0; i < field.size; ++i) {
    record[field.offset + i] = i < text.size() ? text[i] : ' ';
  }
}

std::string ZeroBytesToBlanks(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch == '\0') ch = ' ';
  }
  return out;
}

bool GetPcbFlag(std::string_view record, size_t offset) {
  return GetField(record, {offset, 2}) == "-1";
}

void PutPcbFlag(std::string& record, size_t offset, bool flag) {
  PutField(record, {offset, 2}, flag ? "-1" : " 0");
}

namespace {

// BASIC's MID$: up to `count` characters from the 1-based `start`, fewer (or
// none) where the text is shorter.
std::string_view Mid(std::string_view text, size_t start, size_t count) {
  // A start past the end must return here, since substr throws when its position exceeds the
  // length.
  if (start - 1 >= text.size()) return {};
  return text.substr(start - 1, count);
}

}  // namespace

std::string YymmddToMmDdYy(std::string_view yymmdd) {
  if (yymmdd.empty()) return "";
  std::string out(Mid(yymmdd, 3, 2));
  out += '-';
  out += Mid(yymmdd, 5, 2);
  out += '-';
  out += Mid(yymmdd, 1, 2);
  return out;
}

}  // namespace qorvetta
