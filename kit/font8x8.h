// The 8 × 8 font that ErrorBanner draws its large letters from: the first 128
// characters of the PC's character set, of our own design. Each glyph is 8
// bytes, top row first, the most significant bit the leftmost pixel.
#ifndef QORVETTA_KIT_FONT8X8_H_
#define QORVETTA_KIT_FONT8X8_H_

#include <array>
#include <cstdint>

namespace qorvetta {

using Glyph8x8 = std::array<uint8_t, 8>;

// The glyph of character `code`; codes from 128 up have an empty glyph.
const Glyph8x8& FontGlyph(unsigned char code);

}  // namespace qorvetta

#endif  // QORVETTA_KIT_FONT8X8_H_
