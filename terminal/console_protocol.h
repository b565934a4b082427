// The wire format between a door serving its console on a socket and the
// sysop's `qorvetta --attach`: length-prefixed messages, one type byte, a
// 32-bit little-endian payload length, then the payload.
//
// The door sends a hello on every connection, then, once the client has
// asked to attach, the whole screen (cells, cursor, bell count) followed by
// the cells that change. While the sysop's shell runs the door relays the
// shell's terminal: raw bytes each way. The client sends the sysop's keys as
// PC key texts.
#ifndef QORVETTA_TERMINAL_CONSOLE_PROTOCOL_H_
#define QORVETTA_TERMINAL_CONSOLE_PROTOCOL_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/screen_image.h"

namespace qorvetta {

inline constexpr uint8_t kConsoleProtocolVersion = 2;
inline constexpr size_t kMessageHeaderSize = 5;
// No message of either side comes near this; a longer one is a broken peer.
inline constexpr uint32_t kMaxMessagePayload = 64 * 1024;

enum class MessageType : uint8_t {
  // Door to client.
  kHello = 'H',        // version, flags (kHelloAttached), rows 24-25 (160 B)
  kScreen = 'F',       // the whole screen
  kChanges = 'D',      // the cells that changed, cursor, bells
  kShellStart = 'S',   // the sysop's shell runs: relay raw terminal bytes
  kShellOutput = 'O',  // bytes the shell wrote
  kShellEnd = 'E',     // the shell has ended; a whole screen follows
  kGoodbye = 'B',      // text: why the door closes the connection
  kPing = 'P',         // while the shell runs: answer with kPong
  // Client to door.
  kAttach = 'A',      // rows, columns (u16 each), then the terminal type
  kKey = 'K',         // one PC key text (1 or 2 bytes)
  kShellInput = 'I',  // bytes typed into the shell
  kWindowSize = 'W',  // rows, columns (u16 each)
  kPong = 'Q',        // the answer to kPing: the terminal is still there
};

// kHello flag: another terminal is attached now (attaching replaces it).
inline constexpr uint8_t kHelloAttached = 1;

struct Message {
  MessageType type;
  std::string payload;
};

std::string EncodeMessage(MessageType type, std::string_view payload);

// Collects bytes from a stream and hands out whole messages.
class MessageReader {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message, or nothing yet. After a length beyond
  // kMaxMessagePayload the stream is broken: failed() and nothing more.
  std::optional<Message> Next();
  bool failed() const { return failed_; }

 private:
  std::string buffer_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// A kScreen message holding all of `image`.
std::string EncodeScreen(const ScreenImage& image);
// A kChanges message taking `before` to `after`, or "" when they are equal.
std::string EncodeChanges(const ScreenImage& before, const ScreenImage& after);
// Applies a kScreen or kChanges message to `image`. False (and `image` left
// as it was) for any other message or a malformed one.
bool ApplyScreenMessage(const Message& message, ScreenImage& image);

// Two 16-bit numbers (a terminal's rows and columns), as kAttach and
// kWindowSize carry them. Decoding clamps each to 1..kMaxTerminalSide, so
// that no size read from a peer is 0 or absurd when it reaches a
// pseudo-terminal or a renderer.
inline constexpr uint16_t kMaxTerminalSide = 1000;
std::string EncodeSize(uint16_t rows, uint16_t columns);
std::optional<std::pair<uint16_t, uint16_t>> DecodeSize(
    std::string_view payload);

// kAttach: the size, then the sysop's terminal type ($TERM), which the
// sysop's shell is given. A type that is not a plain terminfo name (letters,
// digits and ".+-_", at most 64) is dropped.
struct AttachRequest {
  uint16_t rows = ScreenImage::kRows;
  uint16_t columns = ScreenImage::kColumns;
  std::string term;  // empty: unknown
};
std::string EncodeAttach(const AttachRequest& request);
std::optional<AttachRequest> DecodeAttach(std::string_view payload);

struct Hello {
  uint8_t version = kConsoleProtocolVersion;
  bool attached = false;    // another terminal is attached
  std::string status_rows;  // rows 24 and 25 as 160 CP437 bytes
};
std::string EncodeHello(const Hello& hello);
std::optional<Hello> DecodeHello(std::string_view payload);

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_CONSOLE_PROTOCOL_H_
