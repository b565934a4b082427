// Fuzzes the telnet layer: what a telnet client sends, read through
// TelnetPort, and what the door sends through it. Input: a header byte (bit
// 0: the first open, which announces the door's options; bits 1-7: the size
// of the pieces the client's bytes arrive in, less one), then two parts
// (SplitParts): the client's bytes, and data the door sends.
//
// Checked: the data read and the door's answers do not depend on how the
// client's bytes were cut; every answer is one IAC WILL/WONT/DO/DONT option
// triple, each option answered at most once in each direction; bytes without
// IAC and CR pass as they are; what the door sends goes out with each 255
// doubled, and reads back as it was sent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "serial/telnet_port.h"
#include "tests/fakes/memory_line.h"

namespace {

using namespace qorvetta;

constexpr uint8_t kIac = 255;

struct Read {
  std::string data;     // the data bytes, NULs left out
  std::string answers;  // what the door sent back
};

// Reads everything `bytes` holds through a telnet port, the bytes arriving
// `piece` at a time. A port that has taken many commands in one call reads
// as a NUL (a byte taken, none to give): NULs are left out of the data.
Read ReadThrough(std::string_view bytes, size_t piece, bool announce) {
  auto line = std::make_shared<MemoryLine>();
  TelnetPort port(std::make_unique<MemoryPort>(line), announce);
  const size_t announced = line->sent.size();
  Read read;
  for (size_t at = 0; at < bytes.size() || !line->input.empty();) {
    const size_t n = std::min(piece, bytes.size() - at);
    line->Type(bytes.substr(at, n));
    at += n;
    for (int b; (b = port.ReceiveByte()) >= 0;) {
      if (b != 0) read.data += static_cast<char>(b);
    }
  }
  read.answers = line->sent.substr(announced);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool announce = (data[0] & 1) != 0;
  const size_t piece = (data[0] >> 1) + 1;
  const std::vector<std::string_view> parts =
      fuzz::SplitParts(fuzz::AsText(data + 1, size - 1), 2);
  const std::string_view client = parts[0];
  const std::string_view door = parts[1];

  const Read whole = ReadThrough(client, client.size() + 1, announce);
  const Read pieces = ReadThrough(client, piece, announce);
  FUZZ_CHECK(whole.data == pieces.data);
  FUZZ_CHECK(whole.answers == pieces.answers);

  FUZZ_CHECK(whole.answers.size() % 3 == 0);
  bool answered[2][256] = {};
  for (size_t i = 0; i < whole.answers.size(); i += 3) {
    const auto verb = static_cast<uint8_t>(whole.answers[i + 1]);
    const auto option = static_cast<uint8_t>(whole.answers[i + 2]);
    FUZZ_CHECK(static_cast<uint8_t>(whole.answers[i]) == kIac);
    FUZZ_CHECK(verb >= 251 && verb <= 254);
    // WILL and WONT answer the client's DO; DO and DONT its WILL.
    bool& seen = answered[verb <= 252 ? 0 : 1][option];
    FUZZ_CHECK(!seen);
    seen = true;
  }
  if (client.find_first_of(std::string_view("\xff\r", 2)) ==
      std::string_view::npos) {
    std::string plain(client);
    std::erase(plain, '\0');
    FUZZ_CHECK(whole.data == plain);
  }

  auto line = std::make_shared<MemoryLine>();
  TelnetPort port(std::make_unique<MemoryPort>(line), false);
  FUZZ_CHECK(port.Send(door) == door.size());
  std::string doubled;
  for (char c : door) {
    doubled += c;
    if (static_cast<uint8_t>(c) == kIac) doubled += c;
  }
  FUZZ_CHECK(line->sent == doubled);
  if (door.find('\r') == std::string_view::npos) {
    std::string plain(door);
    std::erase(plain, '\0');
    FUZZ_CHECK(ReadThrough(line->sent, line->sent.size() + 1, false).data ==
               plain);
  }
  return 0;
}
