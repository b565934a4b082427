// Fuzzes the console protocol: the stream one side of `qorvetta --attach`
// reads from the other. The first byte, plus one, is the size of the pieces
// the stream arrives in; the rest is the stream.
//
// Checked: the messages read do not depend on how the stream was cut; a
// screen message applied leaves the cursor on the screen, and one that is
// refused leaves the screen as it was; the changes from one screen to the
// next, encoded and applied, give the next, and a whole screen encoded and
// applied gives itself; a size is 1 to 1000 each way and a terminal type is
// a plain terminfo name or nothing; a hello encoded again decodes the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "terminal/console_protocol.h"

namespace {

using namespace qorvetta;

struct Stream {
  std::vector<Message> messages;
  bool failed = false;
};

Stream ReadStream(std::string_view bytes, size_t piece) {
  MessageReader reader;
  Stream stream;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Append(bytes.substr(at, piece));
    while (std::optional<Message> m = reader.Next()) {
      stream.messages.push_back(*std::move(m));
    }
  }
  stream.failed = reader.failed();
  return stream;
}

// The first message `bytes` holds, read at once.
std::optional<Message> FirstMessage(std::string_view bytes) {
  MessageReader reader;
  reader.Append(bytes);
  return reader.Next();
}

bool PlainTerm(const std::string& term) {
  if (term.size() > 64) return false;
  for (char c : term) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
          c == '_')) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] + 1;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  const Stream whole = ReadStream(bytes, bytes.size() + 1);
  const Stream pieces = ReadStream(bytes, piece);
  FUZZ_CHECK(whole.failed == pieces.failed);
  FUZZ_CHECK(whole.messages.size() == pieces.messages.size());
  for (size_t i = 0; i < whole.messages.size(); ++i) {
    FUZZ_CHECK(whole.messages[i].type == pieces.messages[i].type);
    FUZZ_CHECK(whole.messages[i].payload == pieces.messages[i].payload);
  }

  ScreenImage image;
  for (const Message& m : whole.messages) {
    FUZZ_CHECK(m.payload.size() <= kMaxMessagePayload);
    const ScreenImage before = image;
    if (ApplyScreenMessage(m, image)) {
      FUZZ_CHECK(image.cursor_row >= 1 &&
                 image.cursor_row <= ScreenImage::kRows);
      FUZZ_CHECK(image.cursor_column >= 1 &&
                 image.cursor_column <= ScreenImage::kColumns);
      // What the door would send to take a client from `before` to here.
      ScreenImage again = before;
      const std::string changes = EncodeChanges(before, image);
      if (changes.empty()) {
        FUZZ_CHECK(before == image);
      } else {
        const std::optional<Message> encoded = FirstMessage(changes);
        FUZZ_CHECK(encoded && ApplyScreenMessage(*encoded, again));
        FUZZ_CHECK(again == image);
      }
      ScreenImage fresh;
      const std::optional<Message> screen = FirstMessage(EncodeScreen(image));
      FUZZ_CHECK(screen && ApplyScreenMessage(*screen, fresh));
      FUZZ_CHECK(fresh == image);
    } else {
      FUZZ_CHECK(image == before);
    }
    if (const auto sides = DecodeSize(m.payload)) {
      FUZZ_CHECK(sides->first >= 1 && sides->first <= kMaxTerminalSide);
      FUZZ_CHECK(sides->second >= 1 && sides->second <= kMaxTerminalSide);
    }
    if (const std::optional<AttachRequest> a = DecodeAttach(m.payload)) {
      FUZZ_CHECK(a->rows >= 1 && a->rows <= kMaxTerminalSide);
      FUZZ_CHECK(a->columns >= 1 && a->columns <= kMaxTerminalSide);
      FUZZ_CHECK(PlainTerm(a->term));
    }
    if (const std::optional<Hello> hello = DecodeHello(m.payload)) {
      const std::optional<Message> encoded = FirstMessage(EncodeHello(*hello));
      FUZZ_CHECK(encoded && encoded->type == MessageType::kHello);
      const std::optional<Hello> back = DecodeHello(encoded->payload);
      FUZZ_CHECK(back && back->version == hello->version &&
                 back->attached == hello->attached);
    }
  }
  return 0;
}
