/*
 * Turns the door's CP437 text into the bytes for one terminal: a plain copy, or a byte-by-byte
 * translation that keeps no state between calls.
 */
#include "serial/caller_charset.h"

#include "terminal/cp437.h"

namespace qorvetta {

namespace {

bool ActsAsControl(uint8_t code) {
  switch (code) {
    case 0:
    case '\a':
    case '\b':
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case 27:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string EncodeForCaller(std::string_view text, CallerCharset charset) {
  if (charset == CallerCharset::kCp437) return std::string(text);
  std::string out;
  // Only a first guess: 100 box-drawing bytes take 300 in UTF-8, past the 150 reserved, and the
  // string then grows.
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if ((code >= 0x20 && code < 0x7F) || ActsAsControl(code)) {
      out.push_back(c);
    } else {
      AppendUtf8(Cp437ToUnicode(code), out);
    }
  }
  return out;
}

}  // namespace qorvetta
