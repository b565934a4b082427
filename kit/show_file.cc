#include "kit/show_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "kit/carrier_watch.h"
#include "kit/prompts.h"
#include "kit/waits.h"
#include "output/display_text.h"
#include "platform/blanks.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/regular_file.h"
#include "platform/text_file.h"

namespace qorvetta {

namespace {

// Esc "[" and A, B, C, D or S in either case, with no count between: the
// cursor moves (and the save-position sequence, "s") that mark an animation.
bool HoldsCursorMove(std::string_view line) {
  constexpr std::string_view kMoves = "ABCDSabcds";
  for (size_t i = line.find('\x1b'); i != std::string_view::npos;
       i = line.find('\x1b', i + 1)) {
    if (i + 2 < line.size() && line[i + 1] == '[' &&
        kMoves.find(line[i + 2]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool FileMovesCursor(TextReader& file) {
  std::string line;
  while (file.AppendLine(line)) {
    if (HoldsCursorMove(line)) return true;
    line.clear();
  }
  return false;
}

constexpr std::string_view kClear = "\x1b[2J";

// A screen's own clear, ESC "[2J", homes the cursor on an ANSI-BBS terminal
// but not on an xterm-class one: the caller gets ESC "[H" after it, so that
// both show what follows from the top left.
void HomeAfterClears(std::string& bytes) {
  static constexpr std::string_view kHome = "\x1b[H";
  size_t at = bytes.find(kClear);
  if (at == std::string::npos) return;
  // Built afresh in one pass: an insert for each clear would move the rest
  // of a large screen each time.
  std::string homed;
  homed.reserve(bytes.size() + bytes.size() / 16);
  size_t from = 0;
  for (; at != std::string::npos; at = bytes.find(kClear, from)) {
    const size_t end = at + kClear.size();
    homed.append(bytes, from, end - from);
    homed.append(kHome);
    from = end;
  }
  homed.append(bytes, from);
  bytes.swap(homed);
}

// How many bytes at the end of `bytes` could begin a clear that the next
// ones finish.
size_t ClearBegunAtEnd(std::string_view bytes) {
  for (size_t n = std::min(bytes.size(), kClear.size() - 1); n > 0; --n) {
    if (bytes.ends_with(kClear.substr(0, n))) return n;
  }
  return 0;
}

// An animation goes out whole: every line joined without its line end, and
// one zero byte. It goes out as it is read, a piece at a time, so that the
// caller's first bytes do not wait for the whole file; the sysop's screen
// model takes each piece once the caller has it.
void SendWhole(Session& s, TextReader& file) {
  // Far more than a line, and a few of the line's own sends.
  constexpr size_t kPiece = 16 * 1024;
  LocalScreen* side = SysopSide(s.out);
  std::string piece;
  std::string homed;
  int lines = 0;
  const auto pass_on = [&](bool last) {
    // A clear split between two pieces is homed whole, with the next.
    const size_t held = last ? 0 : ClearBegunAtEnd(piece);
    const std::string_view out(piece.data(), piece.size() - held);
    if (!s.caller.LocalMode) {
      if (out.find(kClear) == std::string_view::npos) {
        s.line.com.ComSendString(out);
      } else {
        homed.assign(out);
        HomeAfterClears(homed);
        s.line.com.ComSendString(homed);
      }
      if (last) s.line.com.ComSendString(std::string_view("\0", 1));
    }
    if (side != nullptr) {
      side->Write(out);
      if (last) side->Write("\r\n");
    }
    piece.erase(0, out.size());
  };
  while (file.AppendLine(piece)) {
    ++lines;
    if (piece.size() >= kPiece) pass_on(false);
  }
  pass_on(true);
  CarrierCheckpoint(s);
  s.out.CursorRow = lines;
}

// A page of 21 lines at a time, with the continue-or-exit prompt between.
void SendPaged(Session& s, TextReader& file) {
  int line_count = 1;
  std::string sent;
  while (std::optional<std::string> line = file.ReadLine()) {
    if (LocalScreen* side = SysopSide(s.out)) {
      side->SetColour(15, 0);
      side->Write(*line);
      side->Write("\r\n");
    }
    if (!s.caller.LocalMode) {
      sent.assign(*line);
      HomeAfterClears(sent);
      sent.push_back('\0');
      sent += "\r\n";
      s.line.com.ComSendString(sent);
    }
    ++s.out.CursorRow;
    s.out.CursorColumn = 1;
    CarrierCheckpoint(s);
    if (++line_count == 22) {
      PressEnterOrExit(s);
      if (UpperCase(s.input.InputResult) == "E") break;
      line_count = 1;
      ClearScreen(s.out, 0);
      CarrierCheckpoint(s);
    }
  }
}

// The path of the screen `file_name` when it is a regular file reached
// through trusted links only; nothing otherwise.
std::optional<std::string> ScreenPath(std::string_view file_name,
                                      const Environment& env) {
  std::optional<std::string> path = FindDosRegularFile(file_name, env);
  if (!path) return std::nullopt;
  try {
    FollowTrustedLinks(*path);
  } catch (const Fault&) {
    return std::nullopt;
  }
  return path;
}

}  // namespace

bool ScreenExists(std::string_view file_name, const Environment& env) {
  return ScreenPath(file_name, env).has_value();
}

void ShowFile(Session& s, std::string& file_name,
              const ScreenFraming& framing) {
  file_name = TrimBlanks(file_name);
  const std::optional<std::string> path = ScreenPath(file_name, s.env());
  if (!path) {
    NewLines(s.out, 1);
    DisplayText(
        s.out, "File not found!",
        {.foreground = 12, .beep = true, .new_line = true, .centre = true});
    Delay(s, 2);
    return;
  }
  WhileDoing("showing the screen", [&] {
    TextReader file(*path, LinkRule::kTrustedOnly);
    if (framing.clear_first) {
      ClearScreen(s.out, 0);
    } else {
      DisplayText(s.out, "", {.foreground = 15, .row = 1, .column = 1});
    }
    CarrierCheckpoint(s);
    const bool moves = FileMovesCursor(file);
    file.Rewind();
    CarrierCheckpoint(s);
    if (moves) {
      SendWhole(s, file);
    } else {
      SendPaged(s, file);
    }
    CarrierCheckpoint(s);
  });
  if (framing.pause_at_end) PressEnter(s);
}

}  // namespace qorvetta
