#include "platform/visible_text.h"

namespace qorvetta {

namespace {

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts `text`, or 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// "^" and the character 64 places on: "^@" for NUL, "^[" for ESC; "^?" for
// DEL.
std::string Caret(unsigned char c) {
  if (c == 0x7F) return "^?";
  return std::string{'^', static_cast<char>(c + 0x40)};
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (const size_t n = Utf8SequenceLength(text); n > 0) {
      const auto second = static_cast<unsigned char>(text[1]);
      if (c == 0xC2 && second <= 0x9F) {  // U+0080 to U+009F
        shown += "M-" + Caret(static_cast<unsigned char>(second - 0x80));
      } else {
        shown.append(text.substr(0, n));
      }
      text.remove_prefix(n);
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      shown += Caret(c);
    } else if (c >= 0x80 && c <= 0x9F) {
      shown += "M-" + Caret(static_cast<unsigned char>(c - 0x80));
    } else {
      shown += static_cast<char>(c);
    }
    text.remove_prefix(1);
  }
  return shown;
}

}  // namespace qorvetta
