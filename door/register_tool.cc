/*
 * Lists, counts, searches, checks and edits the register of used numbers from the command line.
 * RegisterTool hands the words to a Run, whose Go parses them, works out the paths of the register
 * and its log, and calls the command. Add and remove go through the register's own locking calls,
 * while the other commands work on a Snapshot that Read copied under the lock. Results gather in
 * one string and messages in another, and RunRegisterTool prints both once the command is over.
 */
#include "door/register_tool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <utility>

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
#include "platform/regular_file.h"
#include "platform/text_file.h"
#include "platform/visible_text.h"

namespace qorvetta {

namespace {

constexpr char kUsage[] =
    "usage: qorvetta --register [DIR|FILE] COMMAND [--json]\n"
    "  COMMAND: list, count, check, find NUMBER, add NUMBER, remove NUMBER\n";

// takes_number decides in Parse whether words after the command are required or refused.
struct Command {
  std::string_view name;
  bool takes_number;
};

constexpr Command kCommands[] = {
    {"list", false}, {"count", false}, {"check", false},
    {"find", true},  {"add", true},    {"remove", true},
};

// The match is exact, case included. The pointer leads into the constant table, so a Request may
// keep it; null means the word is no command.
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

// The blank test comes first, since a record of blanks would otherwise count as damaged at its
// first byte. Ten digits and then blanks make a number; nine digits and then blanks are damaged,
// because the tenth byte must be a digit too.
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

// Splits the damaged records in two for check: those with foreign bytes, and those whose digits
// and blanks merely stand in the wrong places.
bool OnlyDigitsAndBlanks(std::string_view record) {
  return std::all_of(record.begin(), record.end(),
                     [](char c) { return IsDigit(c) || c == ' '; });
}

// The register as one read under its lock found it.
struct Snapshot {
  // Stays false when no file was there. An existing but empty register has this true with no
  // records, and the commands word the two cases differently.
  bool exists = false;
  std::string records;  // the whole records, one after the other
  std::string tail;     // a piece shorter than a record after them

  int64_t count() const {
    return static_cast<int64_t>(records.size()) / kRegisterRecordSize;
  }
  // Record `n`, counted from 1.
  std::string_view Record(int64_t n) const {
    // The view points into `records`, so the snapshot must stay alive and unchanged while it is
    // used. `n` must lie between 1 and count(); record 2 starts one record size into the string.
    return std::string_view(records).substr(
        static_cast<size_t>((n - 1) * kRegisterRecordSize),
        kRegisterRecordSize);
  }
};

// Each whole record falls under exactly one of the three, so they add up to Snapshot::count(). A
// short tail is in none of them.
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
    // With three numbers, the second is preceded by ", " and the third by " and "; with two, the
    // second is already the last and gets " and ".
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// `text` quoted as a log shows it: no byte of it can drive the terminal.
std::string Quoted(std::string_view text) {
  return "\"" + VisibleText(text) + "\"";
}

// One JSON object written straight into `out`: members in order, the
// closing brace when it goes out of scope.
class JsonObject {
 public:
  // The closing brace is written by the destructor, so whatever follows the object may be appended
  // only after its scope has ended. This is why the commands build it in an inner block and add
  // the newline outside.
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  JsonObject& Text(std::string_view key, std::string_view value) {
    Key(key) += JsonString(value);
    return *this;
  }
  JsonObject& Number(std::string_view key, int64_t value) {
    Key(key) += std::to_string(value);
    return *this;
  }
  JsonObject& Bool(std::string_view key, bool value) {
    Key(key) += value ? "true" : "false";
    return *this;
  }
  JsonObject& Null(std::string_view key) {
    Key(key) += "null";
    return *this;
  }
  // Starts the member `key`: its value is what the caller appends next.
  std::string& Key(std::string_view key) {
    // The comma goes in front of each member but the first, so no member needs to know whether
    // another follows. The reference returned is the whole output: exactly one value must be
    // appended to it before the next member starts.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += JsonString(key);
    out_ += ':';
    return out_;
  }

 private:
  std::string& out_;
  bool first_ = true;
};

// Appends a JSON array of `count` items to `out`, one item a line;
// `item(i, out)` appends item i.
template <class Item>
void AppendJsonArray(std::string& out, size_t count, const Item& item) {
  out += '[';
  for (size_t i = 0; i < count; ++i) {
    // The separator carries the line break, so an empty array comes out as "[]" and a filled one
    // has its bracket on a line of its own.
    out += i == 0 ? "\n" : ",\n";
    item(i, out);
  }
  out += count == 0 ? "]" : "\n]";
}

// The ten digits of a number as one integer, to sort and look up by.
uint64_t NumberKey(std::string_view digits) {
  // Ten digits fit easily in 64 bits. Leading zeros vanish, "0000000012" becoming 12, but keys
  // stay distinct because the numbers compared have the same length. The characters must already
  // be known to be digits; nothing is checked here.
  uint64_t key = 0;
  for (char c : digits) key = key * 10 + static_cast<uint64_t>(c - '0');
  return key;
}

// The last line of the log for each number.
class LogEntries {
 public:
  // Later lines win over earlier ones for the same number.
  void Add(RegisterLogEntry entry) { entries_.push_back(std::move(entry)); }

  // Indexes what was added; call once, after the last Add.
  void Seal() {
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      index_.emplace_back(NumberKey(entries_[i].number), i);
    }
    std::sort(index_.begin(), index_.end());
    // Of each run of one number, the last line stays.
    auto kept = index_.begin();
    for (auto it = index_.begin(); it != index_.end(); ++it) {
      // An element stays when its successor has another number or there is none. The kept ones
      // move forward over the dropped ones, which is safe within one vector because `kept` never
      // runs ahead of `it`.
      if (std::next(it) == index_.end() || std::next(it)->first != it->first) {
        *kept++ = *it;
      }
    }
    index_.erase(kept, index_.end());
  }

  const RegisterLogEntry* Find(std::string_view number) const {
    // The binary search relies on Seal having sorted the index; before that the index is empty and
    // nothing is found. The pointer returned leads into entries_ and holds only as long as this
    // object lives and gets no further entries.
    const uint64_t key = NumberKey(number);
    auto it = std::lower_bound(index_.begin(), index_.end(), key,
                               [](const std::pair<uint64_t, size_t>& e,
                                  uint64_t k) { return e.first < k; });
    if (it == index_.end() || it->first != key) return nullptr;
    return &entries_[it->second];
  }

 private:
  std::vector<RegisterLogEntry> entries_;
  std::vector<std::pair<uint64_t, size_t>> index_;  // number, entry
};

// The words after --register, taken apart.
struct Request {
  // Points into kCommands. Once Parse has returned kRegisterToolDone it is not null, which Go
  // relies on when it reads the name.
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
    // Parse comes before Locate, so a mistake in the words is reported without any file being
    // looked at.
    if (const int status = Parse(args); status != kRegisterToolDone) {
      return status;
    }
    Locate();
    try {
      const std::string_view name = request_.command->name;
      // These two take the lock in calls of their own that look and change in one go. Working from
      // a snapshot instead would let a door change the register between the look and the change.
      if (name == "add") return Add();
      if (name == "remove") return Remove();
      // The other commands show the register as one read found it.
      Snapshot snapshot;
      if (!Read(snapshot)) return KeptLocked("nothing was read");
      if (name == "list") return List(snapshot);
      if (name == "count") return Count(snapshot);
      if (name == "find") return Find(snapshot);
      return Check(snapshot);
    } catch (const Fault& fault) {
      // Faults from reading or from removing a number end here without a consequence. AddNumber
      // catches its own, because only it knows whether the number had already gone in.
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
      // Options may stand anywhere among the words, before or after the command, since they are
      // sorted out before positions count.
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
    // For "NODE1 list" the first word is the place. For "list count" both are commands, so "list"
    // is the place and "count" the command. For "add 5551234567" the second word is no command, so
    // "add" is one.
    if (!FindCommand(words[0]) || (words.size() > 1 && FindCommand(words[1]))) {
      request_.place = words[0];
      at = 1;
    }
    // A single word that is no command was taken as the place above, leaving nothing for the
    // command; the message therefore names that word.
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
      // Extra words are refused rather than ignored, so that "count 5551234567" is not mistaken
      // for a search.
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
    // Stays empty when no place was given or the file's name has no slash; the log's name is then
    // resolved with the same empty directory as the default register's.
    std::string directory;
    if (!request_.place) {
      register_ = ResolveDosNameIn("", kRegisterFileName);
    } else if (PathKind(*request_.place) == FileKind::kDirectory) {
      directory = *request_.place;
      register_ = ResolveDosNameIn(directory, kRegisterFileName);
    } else {
      // A path that is no directory is taken as the file itself, even when nothing is there yet,
      // so add can start a register under a given name.
      register_ = *request_.place;
      const size_t slash = register_.rfind('/');
      if (slash != std::string::npos) {
        // For "/QORUSED.DAT" the part before the slash is empty, so the root has to be spelled
        // out; "/bbs/node1/QORUSED.DAT" gives "/bbs/node1".
        directory = slash == 0 ? "/" : register_.substr(0, slash);
      }
    }
    log_ = ResolveDosNameIn(directory, kRegisterLogFileName);
  }

  std::string Shown() const { return VisibleText(register_); }

  // --- Failures.

  // The file and why it failed: the fault's own reason, else the error's
  // text.
  static std::string Why(const Fault& fault) {
    return VisibleText(fault.subject()) + ": " +
           (fault.reason().empty()
                ? std::string(ErrorText(fault.error_number()))
                : VisibleText(fault.reason()));
  }

  int Failed(const Fault& fault, std::string_view consequence) {
    const int n = fault.error_number();
    err_ += "qorvetta: " + Why(fault) + " (error " + std::to_string(n) + ")";
    // The consequence tells the sysop what state the register was left in; without one the line
    // ends after the error number.
    if (!consequence.empty()) err_ += "; " + std::string(consequence);
    err_ += "\n";
    return kRegisterToolFailed;
  }

  int KeptLocked(std::string_view consequence) {
    std::string holder;
    // The holder is asked for only now, after the wait has failed, so it may already have let go.
    // Without a process number the message simply leaves that part out.
    if (const std::optional<long> pid = LockHolder(register_)) {
      holder = " by process " + std::to_string(*pid);
    }
    // The cast drops fractions: a limit of 1500 milliseconds is reported as "1 second".
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(context_.lock_limit);
    err_ += "qorvetta: " + Shown() + " stayed locked" + holder + " for " +
            Counted(seconds.count(), "second") +
            " (a door holds it only for a moment); " +
            std::string(consequence) + "\n";
    return kRegisterToolLocked;
  }

  // Waits for the lock as the door does, up to the limit.
  RegisterLockWait LockWait() const {
    // The pauses go through the context's clock rather than a sleep, so whoever supplies the clock
    // controls the waiting. The lambda keeps a reference to it, so the clock must outlive the
    // returned wait.
    Clock& clock = context_.clock;
    return GrowingPauses(
        clock, context_.lock_limit,
        [&clock](std::chrono::milliseconds pause) { clock.Wait({}, pause); });
  }

  // --- Reading.

  // Reads the whole register under its shared lock; false when the lock
  // could not be had. A missing register reads as empty.
  bool Read(Snapshot& snapshot) {
    // Returns true with `exists` still false: a register that is not there is an answer and not a
    // failure. False is left to mean that the lock was not had.
    if (NameKind(register_) == FileKind::kMissing) return true;
    LockedRecordFile file(register_, kRegisterRecordSize,
                          LockedRecordFile::Access::kRead);
    if (!LockRegister(file, LockWait())) return false;
    snapshot.exists = true;
    // The record count is taken under the lock and serves both the reservation and the read, so
    // both cover the same records.
    const int64_t records = file.Records();
    snapshot.records.reserve(
        static_cast<size_t>(records * kRegisterRecordSize));
    // A search used as a copy: the callback appends each run it is handed and answers that nothing
    // was found, so the search does not end early.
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
    if (NameKind(log_) != FileKind::kMissing) {
      try {
        TextReader reader(log_, LinkRule::kNone);
        while (std::optional<std::string> line = reader.ReadLine()) {
          // An entry's number is the last ten characters of its line, so this cheap test skips
          // only lines that cannot give an entry for the wanted number. Lines that pass are still
          // parsed in full.
          if (only && !line->ends_with(*only)) continue;
          if (std::optional<RegisterLogEntry> entry =
                  ParseRegisterLogLine(*line)) {
            entries.Add(std::move(*entry));
          }
        }
      } catch (const Fault& fault) {
        err_ += "qorvetta: " + Why(fault) +
                "; who verified the numbers is not shown\n";
      }
    }
    // Done on every path, with the log missing or unreadable too, because Find works only on a
    // sealed index.
    entries.Seal();
    return entries;
  }

  void NoteMissing() {
    // With --json the note is left out, since the "exists" member of the list and count objects
    // already says it.
    if (!request_.json) {
      err_ += "qorvetta: there is no register " + Shown() +
              " yet: no number is registered\n";
    }
  }

  // --- Records as text and as JSON.

  static void AppendEntryText(const RegisterLogEntry& e, std::string& out) {
    out += e.date + " " + e.time + "  ";
    out += e.node ? "node " + std::to_string(*e.node) + "  " : "sysop ";
    out += VisibleText(e.name);
  }

  static void AppendEntryJson(const RegisterLogEntry& e, std::string& out) {
    JsonObject o(out);
    o.Text("date", e.date).Text("time", e.time);
    // The name goes under "caller" or "sysop" depending on whether there is a node, so a reader
    // can tell the two sorts of entry apart by the key alone.
    if (e.node) {
      o.Number("node", *e.node).Text("caller", e.name);
    } else {
      o.Text("sysop", e.name);
    }
  }

  // One line of list and find: the position, right-aligned to `width`, and
  // what the record holds.
  static void AppendRecordLine(int64_t n, std::string_view record,
                               const LogEntries& entries, size_t width,
                               std::string& out) {
    const std::string position = std::to_string(n);
    // The comparison guards the subtraction, which is unsigned and would wrap around for a
    // position wider than `width`. With a width of 3, record 7 gets two blanks in front.
    out.append(width > position.size() ? width - position.size() : 0, ' ');
    out += position;
    out += "  ";
    switch (KindOf(record)) {
      case RecordKind::kNumber: {
        const std::string_view number = record.substr(0, 10);
        out += number;
        // A number need not have a line in the log; it is then shown alone.
        if (const RegisterLogEntry* e = entries.Find(number)) {
          out += "  ";
          AppendEntryText(*e, out);
        }
        break;
      }
      case RecordKind::kBlank:
        out += "(blank)";
        break;
      case RecordKind::kDamaged:
        out += Quoted(record) + "  (not a number as the door stores one)";
        break;
    }
    out += '\n';
  }

  static void AppendRecordJson(int64_t n, std::string_view record,
                               const LogEntries& entries, std::string& out) {
    JsonObject o(out);
    o.Number("record", n);
    const RecordKind kind = KindOf(record);
    // Stays null for blank and damaged records as well as for a number without a log line, and
    // "verified" is null in all three cases.
    const RegisterLogEntry* e = nullptr;
    if (kind == RecordKind::kNumber) {
      const std::string_view number = record.substr(0, 10);
      o.Text("number", number);
      e = entries.Find(number);
    } else {
      o.Null("number");
    }
    o.Bool("blank", kind == RecordKind::kBlank);
    if (kind == RecordKind::kDamaged) o.Text("content", record);
    if (e) {
      // The inner object writes its closing brace when AppendEntryJson returns, before the outer
      // object closes.
      AppendEntryJson(*e, o.Key("verified"));
    } else {
      o.Null("verified");
    }
  }

  // Records `numbers` of `snapshot`, as lines or as a JSON array.
  void AppendRecords(const Snapshot& snapshot,
                     const std::vector<int64_t>& numbers,
                     const LogEntries& entries, std::string& out) const {
    if (request_.json) {
      AppendJsonArray(out, numbers.size(), [&](size_t i, std::string& o) {
        AppendRecordJson(numbers[i], snapshot.Record(numbers[i]), entries, o);
      });
      return;
    }
    // The width comes from the size of the whole register and not from the records shown, so find
    // indents a record just as list does: among 120 records, record 7 is set in three columns.
    const size_t width = std::to_string(snapshot.count()).size();
    for (int64_t n : numbers) {
      AppendRecordLine(n, snapshot.Record(n), entries, width, out);
    }
  }

  // The register's path and what its records hold, as count and check
  // give them.
  void AppendTallyJson(const Snapshot& snapshot, const Tally& t,
                       JsonObject& o) const {
    o.Text("register", register_)
        .Bool("exists", snapshot.exists)
        .Number("records", snapshot.count())
        .Number("numbers", t.numbers)
        .Number("blank", t.blank)
        .Number("damaged", t.damaged)
        .Number("trailing_bytes", static_cast<int64_t>(snapshot.tail.size()));
  }

  // --- The commands.

  int List(const Snapshot& snapshot) {
    const LogEntries entries = ReadLog(nullptr);
    std::vector<int64_t> all(static_cast<size_t>(snapshot.count()));
    for (size_t i = 0; i < all.size(); ++i) {
      all[i] = static_cast<int64_t>(i) + 1;
    }
    // A rough size per record that only saves reallocations; the text may come out longer or
    // shorter.
    out_.reserve(all.size() * 60);
    if (request_.json) {
      {
        // The block ends the object before the newline is added; without it the closing brace
        // would land after the line end.
        JsonObject o(out_);
        o.Text("register", register_).Bool("exists", snapshot.exists);
        AppendRecords(snapshot, all, entries, o.Key("records"));
        o.Number("trailing_bytes", static_cast<int64_t>(snapshot.tail.size()));
      }
      out_ += '\n';
      return kRegisterToolDone;
    }
    if (!snapshot.exists) NoteMissing();
    AppendRecords(snapshot, all, entries, out_);
    if (!snapshot.tail.empty()) {
      err_ += "qorvetta: the last " +
              Counted(static_cast<int64_t>(snapshot.tail.size()), "byte") +
              " of " + Shown() + " are no whole record (see check)\n";
    }
    return kRegisterToolDone;
  }

  int Count(const Snapshot& snapshot) {
    const Tally t = TallyOf(snapshot);
    if (request_.json) {
      {
        JsonObject o(out_);
        AppendTallyJson(snapshot, t, o);
      }
      out_ += '\n';
      return kRegisterToolDone;
    }
    if (!snapshot.exists) NoteMissing();
    out_ += Counted(t.numbers, "number");
    std::vector<std::string> parts;
    // Three numbers, one blank and two damaged records read "3 numbers in 6 records: 1 blank, 2
    // damaged (see check)". With neither blank nor damaged records, the line stops after "3
    // numbers".
    if (t.blank > 0) parts.push_back(std::to_string(t.blank) + " blank");
    if (t.damaged > 0) {
      parts.push_back(std::to_string(t.damaged) + " damaged (see check)");
    }
    if (!parts.empty()) {
      out_ += " in " + Counted(snapshot.count(), "record") + ": " + parts[0];
      if (parts.size() > 1) out_ += ", " + parts[1];
    }
    out_ += "\n";
    return kRegisterToolDone;
  }

  int Find(const Snapshot& snapshot) {
    // Only log lines for the wanted number are kept, which spares holding the whole log for one
    // lookup.
    const LogEntries entries = ReadLog(&request_.number);
    const std::vector<int64_t> found = Holding(snapshot, request_.number);
    if (request_.json) {
      {
        JsonObject o(out_);
        o.Text("register", register_)
            .Text("number", request_.number)
            .Bool("found", !found.empty());
        AppendRecords(snapshot, found, entries, o.Key("records"));
      }
      out_ += '\n';
    } else if (found.empty()) {
      out_ += request_.number + " is not in the register\n";
    } else {
      AppendRecords(snapshot, found, entries, out_);
    }
    // A number that is absent gives kRegisterToolNo, so a script can tell the answer from the
    // status without reading the text.
    return found.empty() ? kRegisterToolNo : kRegisterToolDone;
  }

  // The records the door would take for `number`.
  static std::vector<int64_t> Holding(const Snapshot& snapshot,
                                      const std::string& number) {
    std::vector<int64_t> found;
    // Goes on after the first hit, so duplicates are reported too. The positions come out
    // ascending, and AddNumber relies on this when it takes the front one.
    for (int64_t n = 1; n <= snapshot.count(); ++n) {
      if (RecordMatches(snapshot.Record(n), number)) found.push_back(n);
    }
    return found;
  }

  // A register or log that the add makes gets the directory's owner: root
  // adding a number in the BBS user's node must not leave files that the
  // doors, run as that user, cannot write.
  int Add() {
    // Both questions must be asked before AddNumber, because afterwards a file just made looks
    // like one that was there. The owner is set whatever the status, as an add that failed may
    // still have left a new file behind.
    const bool new_register = NameKind(register_) == FileKind::kMissing;
    const bool new_log = NameKind(log_) == FileKind::kMissing;
    const int status = AddNumber();
    if (new_register) GiveToDirectoryOwner(register_);
    if (new_log) GiveToDirectoryOwner(log_);
    return status;
  }

  int AddNumber() {
    const std::string& number = request_.number;
    // Records count from 1, so 0 means that the callback below has not run. The fault handler uses
    // this to tell whether the register was changed.
    int64_t added = 0;
    RegisterResult result = RegisterResult::kBusy;
    try {
      // Opened first, as the door opens it: a log that cannot take the line
      // leaves the register as it was.
      TextAppender log(log_);
      // The entry is made before the wait for the lock, so its time is that of the request and not
      // of the moment the record was written.
      const RegisterLogEntry entry = RegisterLogEntryAt(
          context_.clock.Now(), std::nullopt, context_.sysop, number);
      result =
          RegisterNumber(register_, number, LockWait(), [&](int64_t record) {
            // Set before the log line is written: should WriteLine fail, the handler then reports
            // the number as added but without its line, instead of claiming that nothing was
            // added.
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
      // The result does not say where the number stands, so a second read looks for it. If the
      // lock is not had this time, or the number has gone meanwhile, `record` stays 0 and the
      // answer leaves the position out, or gives null in JSON.
      Snapshot snapshot;
      if (Read(snapshot)) {
        const std::vector<int64_t> found = Holding(snapshot, number);
        if (!found.empty()) record = found.front();
      }
    }
    const bool is_new = result == RegisterResult::kAdded;
    if (request_.json) {
      {
        JsonObject o(out_);
        o.Text("register", register_)
            .Text("number", number)
            .Bool("added", is_new);
        if (record > 0) {
          o.Number("record", record);
        } else {
          o.Null("record");
        }
      }
      out_ += '\n';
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
      // Checked only where a lock was tried. With a missing register `done` keeps its defaults,
      // and the answer is that the number is not there.
      if (!done.locked) return KeptLocked("nothing was changed");
    }
    if (request_.json) {
      {
        JsonObject o(out_);
        o.Text("register", register_)
            .Text("number", number)
            .Bool("removed", done.removed());
        // The array goes straight into the output through the member's reference, so it must be
        // complete, bracket included, before "cut_off" is started.
        std::string& blanked = o.Key("blanked");
        blanked += '[';
        for (size_t i = 0; i < done.blanked.size(); ++i) {
          if (i > 0) blanked += ',';
          blanked += std::to_string(done.blanked[i]);
        }
        blanked += ']';
        if (done.cut_off > 0) {
          o.Number("cut_off", done.cut_off);
        } else {
          o.Null("cut_off");
        }
      }
      out_ += '\n';
    } else if (!done.removed()) {
      out_ += number + " is not in the register: nothing changed\n";
    } else {
      // One removal can do both things, as in "5551234567 removed: records 3 and 5 blanked, record
      // 9 (the last) cut off". Taking parts[0] below relies on removed() being true only when at
      // least one of them happened.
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
    // A view without storage of its own, so it must be given text that lasts, as the string
    // literals in ProblemsOf do.
    std::string_view kind;
    int64_t record;
    std::string text;
  };

  static std::vector<Problem> ProblemsOf(const Snapshot& snapshot) {
    std::vector<Problem> problems;
    // Only well-formed records are collected, so a damaged record is reported once as damaged and
    // is never compared as a duplicate.
    std::vector<std::pair<uint64_t, int64_t>> numbers;  // number, record
    for (int64_t n = 1; n <= snapshot.count(); ++n) {
      const std::string_view record = snapshot.Record(n);
      switch (KindOf(record)) {
        case RecordKind::kBlank:
          break;
        case RecordKind::kDamaged:
          if (!OnlyDigitsAndBlanks(record)) {
            problems.push_back({"not_digits_or_blanks", n,
                                "record " + std::to_string(n) +
                                    " holds bytes that are not digits or "
                                    "blanks: " +
                                    Quoted(record)});
          } else {
            problems.push_back(
                {"not_a_number", n,
                 "record " + std::to_string(n) +
                     " is not ten digits and five blanks: " + Quoted(record)});
          }
          break;
        case RecordKind::kNumber:
          numbers.emplace_back(NumberKey(record.substr(0, 10)), n);
          break;
      }
    }
    // A number in more than one record: each record after its first.
    std::sort(numbers.begin(), numbers.end());
    // Each round handles one run of equal numbers. With one number in records 2, 5 and 9, the sort
    // puts 2 first, and 5 and 9 are each reported as repeating record 2. `again` starts one past
    // `first`, so the loop advances even for a number that stands alone.
    for (size_t first = 0; first < numbers.size();) {
      size_t again = first + 1;
      for (; again < numbers.size() &&
             numbers[again].first == numbers[first].first;
           ++again) {
        const int64_t n = numbers[again].second;
        problems.push_back({"duplicate", n,
                            "record " + std::to_string(n) + " holds " +
                                std::string(snapshot.Record(n).substr(0, 10)) +
                                " again (first in record " +
                                std::to_string(numbers[first].second) + ")"});
      }
      first = again;
    }
    // The duplicates were added after all the damaged records, in order of number; this puts the
    // whole list back in the order of the file.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const Problem& a, const Problem& b) { return a.record < b.record; });
    if (!snapshot.tail.empty()) {
      // Added after the sort, as it belongs at the end anyway: its position is one past the last
      // whole record.
      problems.push_back(
          {"short_last_record", snapshot.count() + 1,
           "the file ends in a short record of " +
               Counted(static_cast<int64_t>(snapshot.tail.size()), "byte") +
               ": " + Quoted(snapshot.tail) +
               " (the door ignores it, and its next number overwrites it)"});
    }
    return problems;
  }

  int Check(const Snapshot& snapshot) {
    const std::vector<Problem> problems = ProblemsOf(snapshot);
    const Tally t = TallyOf(snapshot);
    // Blank records are no problem, so a register with some of them is still sound. A missing
    // register has no problems either and gives kRegisterToolDone.
    const bool sound = problems.empty();
    if (request_.json) {
      {
        JsonObject o(out_);
        AppendTallyJson(snapshot, t, o);
        o.Bool("sound", sound);
        AppendJsonArray(o.Key("problems"), problems.size(),
                        [&](size_t i, std::string& out) {
                          JsonObject p(out);
                          p.Text("kind", problems[i].kind)
                              .Number("record", problems[i].record)
                              .Text("text", problems[i].text);
                        });
      }
      out_ += '\n';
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

  // The context and both strings are only referred to, so they must outlive the Run; RegisterTool
  // uses one for a single call.
  const RegisterToolContext& context_;
  std::string& out_;
  std::string& err_;
  Request request_;
  std::string register_;  // the register's POSIX path
  std::string log_;       // QORUSED.LOG beside it
};

}  // namespace

// Digits are kept and the usual separators dropped wherever they stand, so "(555) 123-4567" gives
// "5551234567". Any other character refuses the whole text, a leading plus sign included, and so
// does a count other than ten: "1-555-123-4567" has eleven digits.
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
  // Results are printed before messages, and only the printing of results counts towards the
  // status.
  const bool printed = PrintText(stdout, out);
  PrintText(stderr, err);
  // Results that could not be printed turn a success into kRegisterToolFailed, so a script does
  // not take cut-off output for a full answer. Any other status is kept, since it already says
  // that something was not done.
  return printed || status != kRegisterToolDone ? status : kRegisterToolFailed;
}

}  // namespace qorvetta
