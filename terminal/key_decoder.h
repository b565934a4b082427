// Turns the bytes a terminal sends for the sysop's keys into PC key texts:
// one byte for an ordinary key, a zero byte and the scan code for an extended
// key (Up "\0H", F1 "\0;", Alt-X "\0-"). Knows what xterm, rxvt, screen and
// the Linux console send, with or without modifiers (Ctrl-Up is Up); more
// sequences can be added (from terminfo). Pure: no clock and no terminal, the
// time of each byte is passed in.
//
// An Esc may be a key of its own or the start of a sequence; an Esc followed
// at once by a letter is how terminals send Alt with that letter. So an Esc
// stays pending until the next byte decides it, or until Flush() finds it
// older than kEscapeTimeout: then it is the Esc key. Sequences that are not
// known are swallowed whole; they never come out as typed text. Characters
// typed on a UTF-8 terminal become their CP437 codes, or nothing.
#ifndef QORVETTA_TERMINAL_KEY_DECODER_H_
#define QORVETTA_TERMINAL_KEY_DECODER_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qorvetta {

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kEscapeTimeout{50};

  // Takes the next byte from the terminal, received at `now`. Returns the key
  // it completes, or nothing (the byte began or continued a sequence, or was
  // dropped).
  std::optional<std::string> Feed(uint8_t byte, TimePoint now);

  // Settles a pending sequence that began kEscapeTimeout or more before
  // `now`: a lone Esc is the Esc key, Esc O is Alt-O, anything else is
  // dropped. Returns nothing while the sequence is young or none is pending.
  std::optional<std::string> Flush(TimePoint now);

  // When a sequence is pending, the time at which Flush() will settle it.
  std::optional<TimePoint> deadline() const;

  // Forgets any pending sequence.
  void Reset();

  // Adds a sequence that starts with Esc, such as a terminfo key string,
  // for `key`. Added sequences are tried before the built-in ones.
  void AddSequence(std::string_view sequence, std::string key);

 private:
  enum class State : uint8_t { kGround, kEscape, kSequence, kUtf8 };

  std::optional<std::string> FeedGround(uint8_t byte, TimePoint now);
  std::optional<std::string> FeedEscape(uint8_t byte, TimePoint now);
  std::optional<std::string> FeedSequence(uint8_t byte, TimePoint now);
  std::optional<std::string> FeedUtf8(uint8_t byte, TimePoint now);
  // The key of a complete sequence in `pending_`, or nothing.
  std::optional<std::string> Finish();

  State state_ = State::kGround;
  std::string pending_;    // the bytes of the sequence so far, Esc included
  bool overlong_ = false;  // the sequence outgrew kMaxSequence
  TimePoint started_{};
  char32_t code_point_ = 0;
  int utf8_left_ = 0;
  char32_t utf8_min_ = 0;  // smallest code point of this length
  bool after_cr_ = false;  // an LF right after a CR is the same Enter
  std::map<std::string, std::string, std::less<>> added_;
};

}  // namespace qorvetta

#endif  // QORVETTA_TERMINAL_KEY_DECODER_H_
