// Fuzzes CallerInput, the door's reading of what every caller's terminal
// sends. The first byte chooses the character set (bit 0: UTF-8) and the
// mode (bit 1).
//
// Raw mode: the rest is fed as it is; at most one key comes of each byte and
// a cursor report holds numbers as a terminal writes them.
//
// Typed mode: the rest says what a caller types, and the target sends it as
// a terminal would: a byte below 0xF0 is that PC key (Esc aside), sent as
// the byte, or in UTF-8 as its glyph; a byte from 0xF0 is a terminal's
// escape sequence (a cursor or function key, an answer to a query, a cursor
// position report), its numbers taken from the next bytes. The door must
// read back exactly the keys typed, none of a sequence's bytes among them,
// and the last cursor report sent.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "serial/caller_input.h"
#include "terminal/cp437.h"

namespace {

using namespace qorvetta;

constexpr uint8_t kEsc = 27;

// The sequence of kind `kind` (0 to 15), with numbers from `n` and `m`; sets
// `report` when it is a cursor position report.
std::string Sequence(int kind, uint8_t n, uint8_t m,
                     std::optional<CursorReport>& report) {
  const std::string esc(1, static_cast<char>(kEsc));
  const std::string a = std::to_string(n % 100 + 1);
  const std::string b = std::to_string(m % 200 + 1);
  switch (kind) {
    case 0:  // cursor keys
      return esc + "[" + static_cast<char>('A' + n % 4);
    case 1:  // F1 to F4 (SS3), and the keypad in application mode
      return esc + "O" + static_cast<char>('P' + n % 4);
    case 2:  // F5 and on, Insert, Delete, Page Up, ...
      return esc + "[" + a + "~";
    case 3:  // the Linux console's F1 to F5
      return esc + "[[" + static_cast<char>('A' + n % 5);
    case 4:  // a cursor position report
      report = CursorReport{n % 100 + 1, m % 200 + 1};
      return esc + "[" + a + ";" + b + "R";
    case 5:  // a key with a modifier
      return esc + "[1;" + std::to_string(n % 8 + 2) +
             static_cast<char>('A' + m % 4);
    case 6:  // the answer to a device attributes query
      return esc + "[?" + a + ";" + b + "c";
    case 7:  // the secondary device attributes
      return esc + "[>" + a + ";" + b + ";0c";
    case 8:  // Alt and a cursor key
      return esc + esc + "[" + static_cast<char>('A' + n % 4);
    case 9:  // bracketed paste's start and end
      return esc + (n % 2 == 0 ? "[200~" : "[201~");
    case 10:  // a report with no numbers, or one
      return esc + "[" + (n % 2 == 0 ? "" : a) + "R";
    case 11:  // a cursor key in application mode
      return esc + "O" + static_cast<char>('A' + n % 4);
    case 12:  // a report with an intermediate byte: not a position
      return esc + "[" + a + ";" + b + " R";
    case 13:  // a focus report
      return esc + (n % 2 == 0 ? "[I" : "[O");
    case 14:  // a shifted function key
      return esc + "[" + a + ";2~";
    default:  // a window size report
      return esc + "[8;" + a + ";" + b + "t";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CallerInput input;
  const bool utf8 = (data[0] & 1) != 0;
  input.set_charset(utf8 ? CallerCharset::kUtf8 : CallerCharset::kCp437);
  std::string keys;

  if ((data[0] & 2) == 0) {
    for (size_t i = 1; i < size; ++i) {
      if (std::optional<uint8_t> key = input.Feed(data[i])) {
        keys += static_cast<char>(*key);
      }
      if (std::optional<CursorReport> r = input.TakeCursorReport()) {
        FUZZ_CHECK(r->row >= 0 && r->row <= 9999);
        FUZZ_CHECK(r->column >= 0 && r->column <= 9999);
      }
    }
    FUZZ_CHECK(keys.size() <= size - 1);
    return 0;
  }

  std::string typed;
  std::string sent;
  std::optional<CursorReport> report;
  for (size_t i = 1; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF0) {
      const uint8_t n = i + 1 < size ? data[i + 1] : 0;
      const uint8_t m = i + 2 < size ? data[i + 2] : 0;
      i += 2;
      sent += Sequence(b - 0xF0, n, m, report);
    } else if (b != kEsc) {
      typed += static_cast<char>(b);
      sent += utf8 && b >= 0x80 ? Cp437ToUtf8(b) : std::string(1, b);
    }
  }
  for (char c : sent) {
    if (std::optional<uint8_t> key = input.Feed(static_cast<uint8_t>(c))) {
      keys += static_cast<char>(*key);
    }
  }
  FUZZ_CHECK(keys == typed);
  FUZZ_CHECK(input.TakeCursorReport() == report);
  return 0;
}
