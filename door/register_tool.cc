#include "door/register_tool.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "door/activity_log.h"
#include "door/json_text.h"
#include "door/node_files.h"
#include "door/register_log.h"
#include "door/used_register.h"
#include "kit/report_error.h"
#include "platform/dos_names.h"
#include "platform/fault.h"
#include "platform/file_probe.h"
#include "platform/locked_record_file.h"
#include "platform/print_text.h"
#include "platform/text_file.h"

namespace qorvetta {

namespace {

constexpr char kUsage[] =
    "usage: qorvetta --register [DIR|FILE] COMMAND [--json]\n"
    "  COMMAND: list, count, check, find NUMBER, add NUMBER, remove NUMBER\n";

struct Command {
  std::string_view name;
  bool takes_number;
};

constexpr Command kCommands[] = {
    {"list", false}, {"count", false}, {"check", false},
    {"find", true},  {"add", true},    {"remove", true},
};

const Command* FindCommand(std::string_view word) {
  for (const Command& c : kCommands) {
    if (c.name == word) return &c;
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How a record looks: a number as the door stores one (ten digits, five
// blanks), blanked (as the door takes a number out), or anything else.
enum class RecordKind { kNumber, kBlank, kDamaged };

RecordKind KindOf(std::string_view record) {
  if (record.find_first_not_of(' ') == std::string_view::npos) {
    return RecordKind::kBlank;
  }
  for (size_t i = 0; i < record.size(); ++i) {
    if (i < 10 ? !IsDigit(record[i]) : record[i] != ' ') {
      return RecordKind::kDamaged;
    }
  }
  return RecordKind::kNumber;
}

bool OnlyDigitsAndBlanks(std::string_view record) {
  return std::all_of(record.begin(), record.end(),
                     [](char c) { return IsDigit(c) || c == ' '; });
}

// The register as one read under its lock found it.
struct Snapshot {
  bool exists = false;
  std::string records;  // the whole records, one after the other
  std::string tail;     // a piece shorter than a record after them

  int64_t count() const {
    return static_cast<int64_t>(records.size()) / kRegisterRecordSize;
  }
  // Record `n`, counted from 1.
  std::string_view Record(int64_t n) const {
    return std::string_view(records).substr(
        static_cast<size_t>((n - 1) * kRegisterRecordSize),
        kRegisterRecordSize);
  }
};

struct Tally {
  int64_t numbers = 0;
  int64_t blank = 0;
  int64_t damaged = 0;
};

Tally TallyOf(const Snapshot& snapshot) {
  Tally t;
  for (int64_t n = 1; n <= snapshot.count(); ++n) {
    switch (KindOf(snapshot.Record(n))) {
      case RecordKind::kNumber:
        ++t.numbers;
        break;
      case RecordKind::kBlank:
        ++t.blank;
        break;
      case RecordKind::kDamaged:
        ++t.damaged;
        break;
    }
  }
  return t;
}

// "1 record", "2 records".
std::string Counted(int64_t n, std::string_view thing) {
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

// "3", "3 and 5", "3, 5 and 9".
std::string Listed(const std::vector<int64_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// `text` quoted as a log shows it: no byte of it can drive the terminal.
std::string Quoted(std::string_view text) {
  return "\"" + VisibleText(text) + "\"";
}

// The members of one JSON object, added in order.
class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view value) {
    return Raw(key, JsonString(value));
  }
  JsonObject& Number(std::string_view key, int64_t value) {
    return Raw(key, std::to_string(value));
  }
  JsonObject& Bool(std::string_view key, bool value) {
    return Raw(key, value ? "true" : "false");
  }
  // `json` is a JSON value already: null, an array, an object.
  JsonObject& Raw(std::string_view key, std::string_view json) {
    if (!body_.empty()) body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
    body_.append(json);
    return *this;
  }
  std::string Done() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

// A JSON array, one item a line.
std::string JsonArray(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    out += i + 1 < items.size() ? ",\n" : "\n";
  }
  return out + "]";
}

std::string JsonNumbers(const std::vector<int64_t>& numbers) {
  std::string out = "[";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(numbers[i]);
  }
  return out + "]";
}

using LogEntries = std::unordered_map<std::string, RegisterLogEntry>;

// The words after --register, taken apart.
struct Request {
  const Command* command = nullptr;
  std::optional<std::string> place;  // DIR or FILE as given
  std::string number;                // ten digits, for find, add and remove
  bool json = false;
};

class Run {
 public:
  Run(const RegisterToolContext& context, std::string& out, std::string& err)
      : context_(context), out_(out), err_(err) {}

  int Go(const std::vector<std::string>& args) {
    if (const int status = Parse(args); status != kRegisterToolDone) {
      return status;
    }
    Locate();
    try {
      const std::string_view name = request_.command->name;
      if (name == "list") return List();
      if (name == "count") return Count();
      if (name == "check") return Check();
      if (name == "find") return Find();
      if (name == "add") return Add();
      return Remove();
    } catch (const Fault& fault) {
      return Failed(fault, "");
    }
  }

 private:
  // --- The command line and the files it names.

  int UsageError(const std::string& message) {
    err_ += "qorvetta: " + message + "\n" + kUsage;
    return kRegisterToolUsage;
  }

  int Parse(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const std::string& a : args) {
      if (a == "--json") {
        request_.json = true;
      } else if (a.starts_with("--")) {
        return UsageError("unknown option " + VisibleText(a));
      } else {
        words.push_back(a);
      }
    }
    if (words.empty()) return UsageError("no command given");
    // The first word is the command unless a command follows it: a
    // directory named like a command still works as ./list.
    size_t at = 0;
    if (!FindCommand(words[0]) || (words.size() > 1 && FindCommand(words[1]))) {
      request_.place = words[0];
      at = 1;
    }
    if (at == words.size()) {
      return UsageError("unknown command " + Quoted(words[0]));
    }
    request_.command = FindCommand(words[at]);
    if (!request_.command) {
      return UsageError("unknown command " + Quoted(words[at]));
    }
    // The number may be given as several words: 555 123 4567.
    std::string written;
    for (size_t i = at + 1; i < words.size(); ++i) {
      if (!written.empty()) written += ' ';
      written += words[i];
    }
    const std::string name(request_.command->name);
    if (!request_.command->takes_number) {
      if (!written.empty()) {
        return UsageError(name + " takes no number (" + Quoted(written) +
                          " given)");
      }
      return kRegisterToolDone;
    }
    if (written.empty()) return UsageError(name + " needs a number");
    std::optional<std::string> number = TypedNumber(written);
    if (!number) {
      return UsageError(Quoted(written) +
                        " is not a telephone number as the door stores one: "
                        "ten digits, such as 5551234567 or 555-123-4567");
    }
    request_.number = *number;
    return kRegisterToolDone;
  }

  // The register is QORUSED.DAT in the directory (found as the door finds
  // its files there, without regard to case), or the file given; its log is
  // QORUSED.LOG beside it.
  void Locate() {
    std::string directory;
    if (!request_.place) {
      register_ = ResolveDosNameIn("", kRegisterFileName);
    } else if (PathKind(*request_.place) == FileKind::kDirectory) {
      directory = *request_.place;
      register_ = ResolveDosNameIn(directory, kRegisterFileName);
    } else {
      register_ = *request_.place;
      const size_t slash = register_.rfind('/');
      if (slash != std::string::npos) {
        directory = slash == 0 ? "/" : register_.substr(0, slash);
      }
    }
    log_ = ResolveDosNameIn(directory, kRegisterLogFileName);
  }

  std::string Shown() const { return VisibleText(register_); }

  // --- Failures.

  int Failed(const Fault& fault, std::string_view consequence) {
    const int n = fault.error_number();
    err_ += "qorvetta: " + VisibleText(fault.context()) + ": " +
            std::string(ErrorText(n)) + " (error " + std::to_string(n) + ")";
    if (!consequence.empty()) err_ += "; " + std::string(consequence);
    err_ += "\n";
    return kRegisterToolFailed;
  }

  int KeptLocked(std::string_view consequence) {
    std::string holder;
    if (const std::optional<long> pid = LockHolder(register_)) {
      holder = " by process " + std::to_string(*pid);
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(context_.lock_limit);
    err_ += "qorvetta: " + Shown() + " stayed locked" + holder + " for " +
            Counted(seconds.count(), "second") +
            " (a door holds it only for a moment); " +
            std::string(consequence) + "\n";
    return kRegisterToolLocked;
  }

  // Waits for the lock as the door does, in growing pauses, up to the limit.
  RegisterLockWait LockWait() const {
    Clock& clock = context_.clock;
    const auto give_up = clock.Monotonic() + context_.lock_limit;
    return [&clock, give_up, pause = std::chrono::milliseconds(1)]() mutable {
      if (clock.Monotonic() >= give_up) return false;
      clock.Wait({}, pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(100));
      return true;
    };
  }

  // --- Reading.

  // Reads the whole register under its shared lock; false when the lock
  // could not be had. A missing register reads as empty.
  bool Read(Snapshot& snapshot) {
    if (NameKind(register_) == FileKind::kMissing) return true;
    LockedRecordFile file(register_, kRegisterRecordSize,
                          LockedRecordFile::Access::kRead);
    const RegisterLockWait wait = LockWait();
    while (!file.TryLock()) {
      if (!wait()) return false;
    }
    snapshot.exists = true;
    const int64_t records = file.Records();
    snapshot.records.reserve(
        static_cast<size_t>(records * kRegisterRecordSize));
    file.FindInRecords(records, [&](std::string_view run) {
      snapshot.records.append(run);
      return false;
    });
    snapshot.tail = file.Tail();
    return true;
  }

  // The last line of the log for each number (for `only` alone when given).
  // A log that cannot be read leaves a note and shows no lines.
  LogEntries ReadLog(const std::string* only) {
    LogEntries entries;
    if (NameKind(log_) == FileKind::kMissing) return entries;
    try {
      TextReader reader(log_, LinkRule::kNone);
      while (std::optional<std::string> line = reader.ReadLine()) {
        if (only && !line->ends_with(*only)) continue;
        if (std::optional<RegisterLogEntry> entry =
                ParseRegisterLogLine(*line)) {
          entries[entry->number] = std::move(*entry);
        }
      }
    } catch (const Fault& fault) {
      err_ += "qorvetta: " + VisibleText(fault.context()) + ": " +
              std::string(ErrorText(fault.error_number())) +
              "; who verified the numbers is not shown\n";
    }
    return entries;
  }

  void NoteMissing() {
    if (!request_.json) {
      err_ += "qorvetta: there is no register " + Shown() +
              " yet: no number is registered\n";
    }
  }

  // --- Records as text and as JSON.

  static std::string EntryText(const RegisterLogEntry& e) {
    std::string text = e.date + " " + e.time + "  ";
    text += e.node ? "node " + std::to_string(*e.node) + "  " : "sysop ";
    return text + VisibleText(e.name);
  }

  static std::string EntryJson(const RegisterLogEntry& e) {
    JsonObject o;
    o.Text("date", e.date).Text("time", e.time);
    if (e.node) {
      o.Number("node", *e.node).Text("caller", e.name);
    } else {
      o.Text("sysop", e.name);
    }
    return o.Done();
  }

  // One line of list and find: the position, right-aligned to `width`, and
  // what the record holds.
  static std::string RecordLine(int64_t n, std::string_view record,
                                const LogEntries& entries, size_t width) {
    std::string position = std::to_string(n);
    std::string line(width > position.size() ? width - position.size() : 0,
                     ' ');
    line += position + "  ";
    switch (KindOf(record)) {
      case RecordKind::kNumber: {
        const std::string number(record.substr(0, 10));
        line += number;
        if (auto it = entries.find(number); it != entries.end()) {
          line += "  " + EntryText(it->second);
        }
        break;
      }
      case RecordKind::kBlank:
        line += "(blank)";
        break;
      case RecordKind::kDamaged:
        line += Quoted(record) + "  (not a number as the door stores one)";
        break;
    }
    return line + "\n";
  }

  static std::string RecordJson(int64_t n, std::string_view record,
                                const LogEntries& entries) {
    JsonObject o;
    o.Number("record", n);
    const RecordKind kind = KindOf(record);
    std::string verified = "null";
    if (kind == RecordKind::kNumber) {
      const std::string number(record.substr(0, 10));
      o.Text("number", number);
      if (auto it = entries.find(number); it != entries.end()) {
        verified = EntryJson(it->second);
      }
    } else {
      o.Raw("number", "null");
    }
    o.Bool("blank", kind == RecordKind::kBlank);
    if (kind == RecordKind::kDamaged) o.Text("content", record);
    o.Raw("verified", verified);
    return o.Done();
  }

  // The records `numbers` of `snapshot` as text lines or JSON items.
  std::string RecordLines(const Snapshot& snapshot,
                          const std::vector<int64_t>& numbers,
                          const LogEntries& entries) const {
    const size_t width = std::to_string(snapshot.count()).size();
    std::string text;
    for (int64_t n : numbers) {
      text += RecordLine(n, snapshot.Record(n), entries, width);
    }
    return text;
  }

  static std::vector<std::string> RecordItems(
      const Snapshot& snapshot, const std::vector<int64_t>& numbers,
      const LogEntries& entries) {
    std::vector<std::string> items;
    items.reserve(numbers.size());
    for (int64_t n : numbers) {
      items.push_back(RecordJson(n, snapshot.Record(n), entries));
    }
    return items;
  }

  JsonObject Head() const {
    JsonObject o;
    o.Text("register", register_);
    return o;
  }

  // --- The commands.

  int List() {
    Snapshot snapshot;
    if (!Read(snapshot)) return KeptLocked("nothing was read");
    const LogEntries entries = ReadLog(nullptr);
    std::vector<int64_t> all(static_cast<size_t>(snapshot.count()));
    for (size_t i = 0; i < all.size(); ++i)
      all[i] = static_cast<int64_t>(i) + 1;
    if (request_.json) {
      out_ +=
          Head()
              .Bool("exists", snapshot.exists)
              .Raw("records", JsonArray(RecordItems(snapshot, all, entries)))
              .Number("trailing_bytes",
                      static_cast<int64_t>(snapshot.tail.size()))
              .Done() +
          "\n";
      return kRegisterToolDone;
    }
    if (!snapshot.exists) NoteMissing();
    out_ += RecordLines(snapshot, all, entries);
    if (!snapshot.tail.empty()) {
      err_ += "qorvetta: the last " + Counted(snapshot.tail.size(), "byte") +
              " of " + Shown() + " are no whole record (see check)\n";
    }
    return kRegisterToolDone;
  }

  int Count() {
    Snapshot snapshot;
    if (!Read(snapshot)) return KeptLocked("nothing was read");
    const Tally t = TallyOf(snapshot);
    if (request_.json) {
      out_ += Head()
                  .Bool("exists", snapshot.exists)
                  .Number("records", snapshot.count())
                  .Number("numbers", t.numbers)
                  .Number("blank", t.blank)
                  .Number("damaged", t.damaged)
                  .Number("trailing_bytes",
                          static_cast<int64_t>(snapshot.tail.size()))
                  .Done() +
              "\n";
      return kRegisterToolDone;
    }
    if (!snapshot.exists) NoteMissing();
    out_ += Counted(t.numbers, "number");
    if (t.blank + t.damaged > 0) {
      std::vector<std::string> parts;
      if (t.blank > 0) parts.push_back(std::to_string(t.blank) + " blank");
      if (t.damaged > 0) {
        parts.push_back(std::to_string(t.damaged) + " damaged (see check)");
      }
      out_ += " in " + Counted(snapshot.count(), "record") + ": " + parts[0];
      if (parts.size() > 1) out_ += ", " + parts[1];
    }
    out_ += "\n";
    return kRegisterToolDone;
  }

  int Find() {
    Snapshot snapshot;
    if (!Read(snapshot)) return KeptLocked("nothing was read");
    const LogEntries entries = ReadLog(&request_.number);
    const std::vector<int64_t> found = Holding(snapshot, request_.number);
    if (request_.json) {
      out_ +=
          Head()
              .Text("number", request_.number)
              .Bool("found", !found.empty())
              .Raw("records", JsonArray(RecordItems(snapshot, found, entries)))
              .Done() +
          "\n";
    } else if (found.empty()) {
      out_ += request_.number + " is not in the register\n";
    } else {
      out_ += RecordLines(snapshot, found, entries);
    }
    return found.empty() ? kRegisterToolNo : kRegisterToolDone;
  }

  // The records the door would take for `number`.
  static std::vector<int64_t> Holding(const Snapshot& snapshot,
                                      const std::string& number) {
    std::vector<int64_t> found;
    for (int64_t n = 1; n <= snapshot.count(); ++n) {
      if (RecordMatches(snapshot.Record(n), number)) found.push_back(n);
    }
    return found;
  }

  int Add() {
    const std::string& number = request_.number;
    int64_t added = 0;
    RegisterResult result = RegisterResult::kBusy;
    try {
      // Opened first, as the door opens it: a log that cannot take the line
      // leaves the register as it was.
      TextAppender log(log_);
      const RegisterLogEntry entry = RegisterLogEntryAt(
          context_.clock.Now(), std::nullopt, context_.sysop, number);
      result =
          RegisterNumber(register_, number, LockWait(), [&](int64_t record) {
            added = record;
            log.WriteLine(RegisterLogLine(entry));
          });
    } catch (const Fault& fault) {
      if (added == 0) return Failed(fault, "nothing was added");
      return Failed(fault, number + " was added as record " +
                               std::to_string(added) +
                               ", without its line in " + VisibleText(log_));
    }
    if (result == RegisterResult::kBusy) {
      return KeptLocked("nothing was added");
    }
    int64_t record = added;
    if (result == RegisterResult::kPreviouslyUsed) {
      Snapshot snapshot;
      if (Read(snapshot)) {
        const std::vector<int64_t> found = Holding(snapshot, number);
        if (!found.empty()) record = found.front();
      }
    }
    const bool is_new = result == RegisterResult::kAdded;
    if (request_.json) {
      JsonObject o = Head();
      o.Text("number", number).Bool("added", is_new);
      if (record > 0) {
        o.Number("record", record);
      } else {
        o.Raw("record", "null");
      }
      out_ += o.Done() + "\n";
    } else if (is_new) {
      out_ += number + " added as record " + std::to_string(record) + "\n";
    } else {
      out_ += number + " is already in the register" +
              (record > 0 ? " (record " + std::to_string(record) + ")" : "") +
              ": nothing added\n";
    }
    return is_new ? kRegisterToolDone : kRegisterToolNo;
  }

  int Remove() {
    const std::string& number = request_.number;
    Unregistered done;
    // A register that is not there holds nothing to take out, and is not
    // made by trying.
    if (NameKind(register_) != FileKind::kMissing) {
      done = UnregisterNumber(register_, number, LockWait());
      if (!done.locked) return KeptLocked("nothing was changed");
    }
    if (request_.json) {
      out_ +=
          Head()
              .Text("number", number)
              .Bool("removed", done.removed())
              .Raw("blanked", JsonNumbers(done.blanked))
              .Raw("cut_off", done.cut_off > 0 ? std::to_string(done.cut_off)
                                               : std::string("null"))
              .Done() +
          "\n";
    } else if (!done.removed()) {
      out_ += number + " is not in the register: nothing changed\n";
    } else {
      std::vector<std::string> parts;
      if (!done.blanked.empty()) {
        parts.push_back((done.blanked.size() == 1 ? "record " : "records ") +
                        Listed(done.blanked) + " blanked");
      }
      if (done.cut_off > 0) {
        parts.push_back("record " + std::to_string(done.cut_off) +
                        " (the last) cut off");
      }
      out_ += number + " removed: " + parts[0] +
              (parts.size() > 1 ? ", " + parts[1] : "") + "\n";
    }
    return done.removed() ? kRegisterToolDone : kRegisterToolNo;
  }

  struct Problem {
    std::string_view kind;
    int64_t record;
    std::string text;
  };

  static std::vector<Problem> ProblemsOf(const Snapshot& snapshot) {
    std::vector<Problem> problems;
    std::unordered_map<std::string_view, int64_t> first;  // number -> record
    for (int64_t n = 1; n <= snapshot.count(); ++n) {
      const std::string_view record = snapshot.Record(n);
      const std::string at = "record " + std::to_string(n);
      switch (KindOf(record)) {
        case RecordKind::kBlank:
          break;
        case RecordKind::kDamaged:
          if (!OnlyDigitsAndBlanks(record)) {
            problems.push_back(
                {"not_digits_or_blanks", n,
                 at + " holds bytes that are not digits or blanks: " +
                     Quoted(record)});
          } else {
            problems.push_back(
                {"not_a_number", n,
                 at + " is not ten digits and five blanks: " + Quoted(record)});
          }
          break;
        case RecordKind::kNumber: {
          const std::string_view number = record.substr(0, 10);
          const auto [it, is_first] = first.emplace(number, n);
          if (!is_first) {
            problems.push_back({"duplicate", n,
                                at + " holds " + std::string(number) +
                                    " again (first in record " +
                                    std::to_string(it->second) + ")"});
          }
          break;
        }
      }
    }
    if (!snapshot.tail.empty()) {
      problems.push_back(
          {"short_last_record", snapshot.count() + 1,
           "the file ends in a short record of " +
               Counted(snapshot.tail.size(), "byte") + ": " +
               Quoted(snapshot.tail) +
               " (the door ignores it, and its next number overwrites it)"});
    }
    return problems;
  }

  int Check() {
    Snapshot snapshot;
    if (!Read(snapshot)) return KeptLocked("nothing was read");
    const std::vector<Problem> problems = ProblemsOf(snapshot);
    const Tally t = TallyOf(snapshot);
    const bool sound = problems.empty();
    if (request_.json) {
      std::vector<std::string> items;
      for (const Problem& p : problems) {
        items.push_back(JsonObject()
                            .Text("kind", p.kind)
                            .Number("record", p.record)
                            .Text("text", p.text)
                            .Done());
      }
      out_ += Head()
                  .Bool("exists", snapshot.exists)
                  .Bool("sound", sound)
                  .Number("records", snapshot.count())
                  .Number("numbers", t.numbers)
                  .Number("blank", t.blank)
                  .Number("damaged", t.damaged)
                  .Number("trailing_bytes",
                          static_cast<int64_t>(snapshot.tail.size()))
                  .Raw("problems", JsonArray(items))
                  .Done() +
              "\n";
    } else if (!snapshot.exists) {
      out_ += Shown() + " is not there yet: nothing to check\n";
    } else {
      for (const Problem& p : problems) out_ += p.text + "\n";
      const std::string records = Counted(snapshot.count(), "record");
      if (sound) {
        out_ += Shown() + " is sound: " + records + ", " +
                Counted(t.numbers, "number") + ", " + std::to_string(t.blank) +
                " blank\n";
      } else {
        out_ += Shown() + " is not sound: " +
                Counted(static_cast<int64_t>(problems.size()), "problem") +
                " in " + records + "\n";
      }
    }
    return sound ? kRegisterToolDone : kRegisterToolNo;
  }

  const RegisterToolContext& context_;
  std::string& out_;
  std::string& err_;
  Request request_;
  std::string register_;  // the register's POSIX path
  std::string log_;       // QORUSED.LOG beside it
};

}  // namespace

std::optional<std::string> TypedNumber(std::string_view written) {
  std::string digits;
  for (char c : written) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') {
      return std::nullopt;
    }
  }
  if (digits.size() != 10) return std::nullopt;
  return digits;
}

int RegisterTool(const std::vector<std::string>& args,
                 const RegisterToolContext& context, std::string& out,
                 std::string& err) {
  return Run(context, out, err).Go(args);
}

int RunRegisterTool(const std::vector<std::string>& args) {
  const RegisterToolContext context{RealClock(), RealUserName(),
                                    kRegisterLockLimit};
  std::string out;
  std::string err;
  const int status = RegisterTool(args, context, out, err);
  const bool printed = PrintText(stdout, out);
  PrintText(stderr, err);
  return printed || status != kRegisterToolDone ? status : kRegisterToolFailed;
}

}  // namespace qorvetta
