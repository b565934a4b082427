#include "terminal/key_decoder.h"

#include <array>
#include <utility>

#include "terminal/cp437.h"
#include "terminal/scan_codes.h"

namespace qorvetta {
namespace {

constexpr size_t kMaxSequence = 32;

// The final byte of CSI and SS3 key sequences.
struct FinalKey {
  char final_byte;
  uint8_t scan;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', scan::kUp},   {'B', scan::kDown},    {'C', scan::kRight},
    {'D', scan::kLeft}, {'H', scan::kHome},    {'F', scan::kEnd},
    {'P', scan::kF1},   {'Q', scan::kF2},      {'R', scan::kF3},
    {'S', scan::kF4},   {'Z', scan::kShiftTab}};

// ESC [ n ~ (VT220, xterm, rxvt and the Linux console).
struct TildeKey {
  int number;
  uint8_t scan;
};
constexpr TildeKey kTildeKeys[] = {
    {1, scan::kHome}, {2, scan::kInsert}, {3, scan::kDelete},
    {4, scan::kEnd},  {5, scan::kPageUp}, {6, scan::kPageDown},
    {7, scan::kHome}, {8, scan::kEnd},    {11, scan::kF1},
    {12, scan::kF2},  {13, scan::kF3},    {14, scan::kF4},
    {15, scan::kF5},  {17, scan::kF6},    {18, scan::kF7},
    {19, scan::kF8},  {20, scan::kF9},    {21, scan::kF10},
    {23, scan::kF11}, {24, scan::kF12}};

// The keypad in application mode: ESC O and a letter for a character.
constexpr std::pair<char, char> kKeypad[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}};

// Alt with a character that is not a letter, or nothing.
std::optional<std::string> AltOther(uint8_t byte) {
  if (byte >= '1' && byte <= '9') {
    return ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + (byte - '1')));
  }
  if (byte == '0') return ExtendedKey(scan::kAlt0);
  if (byte == '-') return ExtendedKey(scan::kAltMinus);
  if (byte == '=') return ExtendedKey(scan::kAltEquals);
  return std::nullopt;
}

// The leading decimal number of `s` (-1 when there is none; capped).
int LeadingNumber(std::string_view s) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    if (n < 10000) n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<std::string> KeyDecoder::Feed(uint8_t byte, TimePoint now) {
  switch (state_) {
    case State::kGround:
      return FeedGround(byte, now);
    case State::kEscape:
      return FeedEscape(byte, now);
    case State::kSequence:
      return FeedSequence(byte, now);
    case State::kUtf8:
      return FeedUtf8(byte, now);
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::FeedGround(uint8_t byte, TimePoint now) {
  bool lf_after_cr = byte == '\n' && after_cr_;
  after_cr_ = byte == '\r';
  if (lf_after_cr) return std::nullopt;
  if (byte == 0x1B) {
    state_ = State::kEscape;
    pending_.assign(1, '\x1b');
    overlong_ = false;
    started_ = now;
    return std::nullopt;
  }
  if (byte == '\r' || byte == '\n') return "\r";
  // The terminal's Backspace key sends DEL or Ctrl-H: both are the PC's 8.
  if (byte == 0x7F || byte == 0x08) return "\b";
  if (byte == 0) return std::nullopt;
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  // A UTF-8 lead byte; stray continuation and invalid bytes are dropped.
  if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    started_ = now;
    if (byte < 0xE0) {
      utf8_left_ = 1;
      code_point_ = byte & 0x1Fu;
    } else if (byte < 0xF0) {
      utf8_left_ = 2;
      code_point_ = byte & 0x0Fu;
    } else {
      utf8_left_ = 3;
      code_point_ = byte & 0x07u;
    }
    utf8_min_ = utf8_left_ == 1 ? 0x80 : utf8_left_ == 2 ? 0x800 : 0x10000;
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::FeedEscape(uint8_t byte, TimePoint now) {
  if (byte == '[' || byte == 'O') {
    state_ = State::kSequence;
    pending_ += static_cast<char>(byte);
    return std::nullopt;
  }
  if (byte == 0x1B) {  // the first Esc was a key; the second may start more
    started_ = now;
    return "\x1b";
  }
  state_ = State::kGround;
  uint8_t lower = byte | 0x20;
  if (lower >= 'a' && lower <= 'z')
    return ExtendedKey(scan::kAltLetter[lower - 'a']);
  if (auto alt = AltOther(byte)) return alt;
  // Alt with a key the PC gives no Alt code for: the key itself.
  return FeedGround(byte, now);
}

std::optional<std::string> KeyDecoder::FeedSequence(uint8_t byte,
                                                    TimePoint now) {
  if (byte < 0x20 || byte > 0x7E) {
    // Not part of any key sequence: the sequence so far is dropped and the
    // byte counts on its own (an Esc starts the next sequence).
    state_ = State::kGround;
    return FeedGround(byte, now);
  }
  if (pending_.size() < kMaxSequence) {
    pending_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
  if (byte < 0x40) return std::nullopt;  // parameter or intermediate byte
  // The Linux console's F1-F5 are ESC [ [ and a letter.
  if (pending_ == "\x1b[[") return std::nullopt;
  state_ = State::kGround;
  return Finish();
}

std::optional<std::string> KeyDecoder::FeedUtf8(uint8_t byte, TimePoint now) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;
    return FeedGround(byte, now);
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
  if (--utf8_left_ > 0) return std::nullopt;
  state_ = State::kGround;
  if (code_point_ < utf8_min_ || code_point_ > 0x10FFFF ||
      (code_point_ >= 0xD800 && code_point_ <= 0xDFFF)) {
    return std::nullopt;
  }
  std::optional<uint8_t> code = UnicodeToCp437(code_point_);
  // The pictures of the control codes stay pictures: typing ♪ is not Enter.
  if (!code || *code < 0x20) return std::nullopt;
  return std::string(1, static_cast<char>(*code));
}

std::optional<std::string> KeyDecoder::Finish() {
  if (overlong_) return std::nullopt;
  if (auto it = added_.find(pending_); it != added_.end()) return it->second;
  const char intro = pending_[1];
  const char final_byte = pending_.back();
  std::string_view body(pending_);
  body = body.substr(2, body.size() - 3);
  if (intro == '[' && body == "[") {
    if (final_byte >= 'A' && final_byte <= 'E') {
      return ExtendedKey(static_cast<uint8_t>(scan::kF1 + (final_byte - 'A')));
    }
    return std::nullopt;
  }
  if (final_byte == '~') {
    if (intro != '[') return std::nullopt;
    // ESC [ n ; modifiers ~ is the key n.
    const int number = LeadingNumber(body);
    for (const TildeKey& k : kTildeKeys) {
      if (k.number == number) return ExtendedKey(k.scan);
    }
    return std::nullopt;
  }
  // ESC [ 1 ; modifiers A is the key A; other parameters (a cursor position
  // report, say) are no key.
  if (!body.empty() &&
      !(LeadingNumber(body) == 1 && body.size() > 1 && body[1] == ';')) {
    return std::nullopt;
  }
  for (const FinalKey& k : kFinalKeys) {
    if (k.final_byte == final_byte) return ExtendedKey(k.scan);
  }
  if (intro == 'O' && body.empty()) {
    for (const auto& [letter, ch] : kKeypad) {
      if (letter == final_byte) return std::string(1, ch);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::Flush(TimePoint now) {
  if (state_ == State::kGround || now - started_ < kEscapeTimeout) {
    return std::nullopt;
  }
  const State state = state_;
  state_ = State::kGround;
  if (state == State::kEscape) return "\x1b";
  if (state == State::kSequence && pending_ == "\x1bO") {
    return ExtendedKey(scan::kAltLetter['o' - 'a']);
  }
  return std::nullopt;
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return started_ + kEscapeTimeout;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  after_cr_ = false;
}

void KeyDecoder::AddSequence(std::string_view sequence, std::string key) {
  if (sequence.size() < 2 || sequence[0] != '\x1b') return;
  added_[std::string(sequence)] = std::move(key);
}

}  // namespace qorvetta
