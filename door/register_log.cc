/*
 * Turns one addition to the register into a line of text and back. RegisterLogEntryAt fills the
 * fields, RegisterLogLine joins them with blanks, and ParseRegisterLogLine takes a line apart from
 * both ends, because the name in the middle may itself hold blanks and digits.
 */
#include "door/register_log.h"

#include <charconv>

#include "platform/visible_text.h"

namespace qorvetta {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `text` has the shape of `pattern`, whose '9's stand for digits.
bool HasShape(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9' ? !IsDigit(text[i]) : text[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

RegisterLogEntry RegisterLogEntryAt(const LocalTime& t, std::optional<int> node,
                                    std::string_view name,
                                    std::string_view number) {
  return {DateMmDdYyyy(t), ClockHhMmSs(t), node, std::string(name),
          std::string(number)};
}

std::string RegisterLogLine(const RegisterLogEntry& entry) {
  std::string line = entry.date + " " + entry.time + " ";
  line += entry.node ? "node " + std::to_string(*entry.node) : "sysop";
  line += " " + VisibleText(entry.name) + " " + entry.number;
  return line;
}

std::optional<RegisterLogEntry> ParseRegisterLogLine(std::string_view line) {
  constexpr size_t kStamp = 20;  // "mm-dd-yyyy hh:mm:ss "
  const size_t last_blank = line.rfind(' ');
  // A last blank inside the stamp means there is no middle part; its length, last_blank - kStamp,
  // would wrap around below.
  if (line.size() < kStamp || last_blank == std::string_view::npos ||
      last_blank < kStamp ||
      !HasShape(line.substr(0, kStamp), "99-99-9999 99:99:99 ")) {
    return std::nullopt;
  }
  RegisterLogEntry entry;
  entry.date = line.substr(0, 10);
  entry.time = line.substr(11, 8);
  entry.number = line.substr(last_blank + 1);
  if (!HasShape(entry.number, "9999999999")) return std::nullopt;
  // "node N NAME" or "sysop USER"; the name may be empty.
  std::string_view who = line.substr(kStamp, last_blank - kStamp);
  if (who.starts_with("node ")) {
    who.remove_prefix(5);
    int node = 0;
    // Reading stops at the first character that is no digit, so "12 2 FAST 4U" gives node 12 and
    // leaves " 2 FAST 4U". A number too large for an int is refused.
    const auto [end, error] =
        std::from_chars(who.data(), who.data() + who.size(), node);
    if (error != std::errc() || end == who.data()) return std::nullopt;
    who.remove_prefix(static_cast<size_t>(end - who.data()));
    entry.node = node;
  } else if (who.starts_with("sysop")) {
    who.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  // A blank must part the name from what precedes it, which refuses "node 3JOHN" and "sysopX".
  // Just one is taken off, so blanks of the name's own survive.
  if (!who.empty() && who.front() != ' ') return std::nullopt;
  if (!who.empty()) who.remove_prefix(1);
  entry.name = who;
  return entry;
}

}  // namespace qorvetta
