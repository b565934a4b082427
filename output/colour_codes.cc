// ANSI colour sequences and the colour-code language: seven code characters,
// each pair of equal ones colouring the text between them, with "*" (dark)
// and "%" (blink) as prefixes.
#include "output/colour_codes.h"

#include <string_view>

#include "output/display_text.h"

namespace qorvetta {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

struct ColourCode {
  char code;
  int colour;  // the bright colour; "*" takes 8 off
};

constexpr ColourCode kColourCodes[] = {
    {'@', 11}, {'^', 12}, {'|', 13}, {'{', 14}, {'}', 15}, {'~', 9}, {'`', 10},
};

constexpr std::string_view kCodeCharacters = "@^|{}~`";

// PC colour 0..7 to the ANSI colour digit.
constexpr char kPcToAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

int CodeColour(char code) {
  for (const ColourCode& c : kColourCodes) {
    if (c.code == code) return c.colour;
  }
  return 15;
}

bool IsCodeCharacter(char c) {
  return kCodeCharacters.find(c) != std::string_view::npos;
}

bool IsPrefix(char c) { return c == '*' || c == '%'; }

void EraseFirst(std::string& text, char c) {
  const size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at, 1);
}

}  // namespace

void AnsiColour(const Output& out, int foreground, int background,
                std::string& foreground_fragment,
                std::string& background_fragment) {
  if (!out.caller.Color || foreground < 0 || foreground > 15) {
    foreground_fragment = "\x1b[1;37;";
  } else {
    foreground_fragment = "\x1b[";
    foreground_fragment += foreground > 7 ? '1' : '0';
    foreground_fragment += ";3";
    foreground_fragment += kPcToAnsi[foreground & 7];
    foreground_fragment += ';';
  }
  background_fragment = "4";
  background_fragment += out.caller.Color && background >= 1 && background <= 7
                             ? kPcToAnsi[background]
                             : '0';
  background_fragment += 'm';
}

std::string AnsiColourSequence(const Output& out, int foreground,
                               int background) {
  std::string fg;
  std::string bg;
  AnsiColour(out, foreground, background, fg, bg);
  return fg + bg;
}

void ApplyBlinkMarking(std::string& coloured, int foreground) {
  if (foreground <= 7) {
    if (coloured.size() >= 3) coloured[2] = '5';
    return;
  }
  coloured.insert(0, coloured.substr(0, 10));
  if (coloured.size() >= 13) coloured[12] = '5';
}

void StripColourCodes(std::string& text, int start) {
  auto code_at = [&text](size_t at, size_t prefix_length) {
    if (at + prefix_length >= text.size()) return false;
    for (size_t k = 0; k < prefix_length; ++k) {
      if (!IsPrefix(text[at + k])) return false;
    }
    // A three-character code mixes the two prefixes: "%*" or "*%".
    if (prefix_length == 2 && text[at] == text[at + 1]) return false;
    return IsCodeCharacter(text[at + prefix_length]);
  };
  for (size_t at = start < 1 ? 0 : static_cast<size_t>(start - 1);
       at < text.size(); ++at) {
    if (code_at(at, 2)) text.erase(at, 3);
    if (code_at(at, 1)) text.erase(at, 2);
  }
}

void InterpretColourCodes(const Output& out, std::string& coloured,
                          std::string& visible, int foreground, int background,
                          bool blink) {
  size_t from = 0;  // where the next scan starts, 0-based
  for (;;) {
    const size_t i = coloured.find_first_of(kCodeCharacters, from);
    if (i == std::string::npos) return;
    from = i + 1;
    const char code = coloured[i];
    const size_t closing = coloured.find(code, i + 1);
    if (closing == std::string::npos) continue;  // unpaired: shown as is

    int colour = CodeColour(code);
    EraseFirst(visible, code);
    EraseFirst(visible, code);

    bool piece_blinks = false;
    size_t head_length = i;
    if (i >= 2 && IsPrefix(coloured[i - 2]) && IsPrefix(coloured[i - 1]) &&
        coloured[i - 2] != coloured[i - 1]) {
      head_length = i - 2;
      piece_blinks = true;
      colour -= 8;
    } else if (i >= 1 && coloured[i - 1] == '*') {
      head_length = i - 1;
      colour -= 8;
    } else if (i >= 1 && coloured[i - 1] == '%') {
      head_length = i - 1;
      piece_blinks = true;
    }

    std::string inner = AnsiColourSequence(out, colour, background) +
                        coloured.substr(i + 1, closing - i - 1);
    if (piece_blinks) ApplyBlinkMarking(inner, colour);
    std::string tail = AnsiColourSequence(out, foreground, background) +
                       coloured.substr(closing + 1);
    if (blink) ApplyBlinkMarking(tail, foreground);

    std::string result = coloured.substr(0, head_length);
    result += kReset;
    result += inner;
    result += kReset;
    result += tail;
    coloured = std::move(result);
  }
}

}  // namespace qorvetta
