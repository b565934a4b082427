// The PC keyboard's scan codes of the extended keys. An extended key is a
// zero byte followed by its scan code as a key text ("\0H" is Up), and its
// scan code times 256 as a key code (Up is 4800h).
#ifndef QORVETTA_TERMINAL_SCAN_CODES_H_
#define QORVETTA_TERMINAL_SCAN_CODES_H_

#include <array>
#include <cstdint>
#include <string>

namespace qorvetta {
namespace scan {

inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E,
                         kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41, kF8 = 0x42,
                         kF9 = 0x43, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B,
                         kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                         kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53,
                         kShiftTab = 0x0F;

// Alt with a..z.
inline constexpr std::array<uint8_t, 26> kAltLetter = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
inline constexpr uint8_t kAltN = kAltLetter['n' - 'a'];
inline constexpr uint8_t kAltX = kAltLetter['x' - 'a'];

// Alt with 1..9 (then 0, '-' and '=').
inline constexpr uint8_t kAlt1 = 0x78, kAlt0 = 0x81, kAltMinus = 0x82,
                         kAltEquals = 0x83;

}  // namespace scan

// The key text of the extended key with `scan_code`.
inline std::string ExtendedKey(uint8_t scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

// The key code of the extended key with `scan_code`.
constexpr uint16_t ExtendedKeyCode(uint8_t scan_code) {
  return static_cast<uint16_t>(scan_code << 8);
}

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_SCAN_CODES_H_
