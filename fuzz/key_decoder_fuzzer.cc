// Fuzzes the key decoder. The input is the byte stream from the terminal,
// with one escape of the fuzzer's own: 0xFE d lets d milliseconds pass and
// settles what is pending (0xFE 0xFE is the byte 0xFE itself). A first byte
// with its low bit set first adds a few terminfo-style sequences.
//
// Checked: every key is one non-zero byte or a zero byte and a scan code; a
// pending sequence is settled once its deadline has passed; a printable
// character typed after one that came out as itself comes out as itself.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "terminal/key_decoder.h"

namespace {

using qorvetta::KeyDecoder;

void CheckKey(const std::optional<std::string>& key) {
  if (!key) return;
  FUZZ_CHECK(key->size() == 1 || key->size() == 2);
  if (key->size() == 1) FUZZ_CHECK((*key)[0] != '\0');
  if (key->size() == 2) FUZZ_CHECK((*key)[0] == '\0');
}

bool Printable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  KeyDecoder::TimePoint now{std::chrono::hours(1)};
  size_t i = 0;
  if (size > 0 && (data[0] & 1) != 0) {
    decoder.AddSequence("\x1b[11^", std::string(1, '\0') + '\x3b');
    decoder.AddSequence("\x1bOP", std::string(1, '\0') + '\x3c');
    decoder.AddSequence("\x1b[[A", std::string(1, '\0') + '\x3d');
    decoder.AddSequence("\x1b", "x");  // too short: ignored
    i = 1;
  }
  bool last_was_itself = false;
  for (; i < size; ++i) {
    uint8_t byte = data[i];
    if (byte == 0xFE && i + 1 < size && data[i + 1] != 0xFE) {
      now += std::chrono::milliseconds(data[++i]);
      const std::optional<KeyDecoder::TimePoint> deadline = decoder.deadline();
      CheckKey(decoder.Flush(now));
      if (deadline && *deadline <= now) FUZZ_CHECK(!decoder.deadline());
      last_was_itself = false;
      continue;
    }
    if (byte == 0xFE && i + 1 < size) ++i;
    const std::optional<std::string> key = decoder.Feed(byte, now);
    CheckKey(key);
    if (last_was_itself && Printable(byte)) {
      FUZZ_CHECK(key && key->size() == 1 &&
                 static_cast<uint8_t>((*key)[0]) == byte);
    }
    last_was_itself = Printable(byte) && key && key->size() == 1 &&
                      static_cast<uint8_t>((*key)[0]) == byte;
  }
  // Long after the last byte everything pending is settled.
  now += std::chrono::seconds(1);
  CheckKey(decoder.Flush(now));
  FUZZ_CHECK(!decoder.deadline());
  decoder.Reset();
  FUZZ_CHECK(!decoder.deadline());
  return 0;
}
