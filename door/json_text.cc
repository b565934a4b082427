/*
 * Turns arbitrary bytes into one quoted JSON string in a single pass. JsonString handles ASCII
 * itself and asks DecodeUtf8 about higher bytes; where no valid sequence starts, it converts one
 * byte from CP437 and goes on. Every round consumes at least one byte, so damaged input cannot
 * stall the loop.
 */
#include "door/json_text.h"

#include <cstdint>
#include <cstdio>

#include "terminal/cp437.h"

namespace qorvetta {

namespace {

// The code point of the well-formed UTF-8 sequence of more than one byte
// that starts `text`, and its length; length 0 when there is none (a lone
// byte, an overlong form, a surrogate, a value past U+10FFFF).
struct Utf8Char {
  char32_t code_point = 0;
  size_t length = 0;
};

// `text` must not be empty, since the lead byte is read at once.
Utf8Char DecodeUtf8(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80;  // the second byte's range
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // The size is tested before byte(1) is read, so a cut sequence is not read past its end.
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) {
    return {};
  }
  // Keeps the lead byte's value bits. For E2 82 AC the mask is 0x0F: 2, then 0x82, then 0x20AC.
  char32_t code_point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  return {code_point, length};
}

void AppendEscaped(char32_t code_point, std::string& out) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x",
                static_cast<unsigned>(code_point));
  out += escape;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  out.reserve(bytes.size() + 2);
  while (!bytes.empty()) {
    const auto c = static_cast<uint8_t>(bytes[0]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20 || c == 0x7F) {
        AppendEscaped(c, out);
      } else {
        out += static_cast<char>(c);
      }
      bytes.remove_prefix(1);
      continue;
    }
    const Utf8Char u = DecodeUtf8(bytes);
    if (u.length == 0) {
      AppendUtf8(Cp437ToUnicode(c), out);
      // Drops one byte, not the whole broken sequence, so the bytes after it are each looked at
      // afresh.
      bytes.remove_prefix(1);
    } else {
      if (u.code_point <= 0x9F || u.code_point == 0x2028 ||
          u.code_point == 0x2029) {
        AppendEscaped(u.code_point, out);
      } else {
        out.append(bytes.substr(0, u.length));
      }
      bytes.remove_prefix(u.length);
    }
  }
  out += '"';
  return out;
}

}  // namespace qorvetta
