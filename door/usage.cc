/*
 * Builds the help and version text in memory, then prints it in one go. The constant tables feed
 * both the accessors, which hand them out as spans, and UsageText, which lays them out through
 * AppendTable and, beneath it, AppendWrapped. The helpers append to one string passed by
 * reference, so the order of calls in UsageText is the order on the page. RunUsageTool picks text,
 * stream and return value for an option.
 */
#include "door/usage.h"

#include <algorithm>
#include <cstdio>

#include "platform/print_text.h"

namespace qorvetta {

namespace {

constexpr UsageItem kArguments[] = {
    {"CONFIG",
     "the door's configuration file (eight lines, ten for GTUSER.BBS)"},
    {"LOCAL", "local mode: the sysop is the caller; no drop file is read"},
    {"/FD", "the line is standard input and output (a pty or pipes)"},
    {"/n, *n, /%IRQ%", "the serial port's interrupt line; no effect on Linux"},
};

// The usage test cuts each name at its first blank or comma ("--help, -h" gives "--help") and
// looks for that word in README.md and the manual page, so the option itself must come first.
constexpr UsageItem kTools[] = {
    {"--check CONFIG [...]",
     "what the door will do on this node and what stands in its way; "
     "changes no file; exit 0 when ready, 1 otherwise, 2 without CONFIG"},
    {"--attach SOCKET|DIR",
     "the sysop's terminal on a door serving its console "
     "(LINTEL_CONSOLE=listen:PATH); Ctrl-] detaches"},
    {"--register [DIR|FILE]",
     "the register of used numbers, QORUSED.DAT here, in DIR, or FILE, and "
     "who verified each number (QORUSED.LOG beside it); the commands below"},
    {"--help, -h", "this text"},
    {"--version", "the door's version"},
};

constexpr UsageItem kRegisterCommands[] = {
    {"list",
     "every record: its position and number, when and by whom it was "
     "verified; blanked and damaged records shown as such"},
    {"count", "how many numbers, blank and damaged records"},
    {"find NUMBER", "the records holding the number, and who verified it"},
    {"add NUMBER",
     "appends the number as the door does (not when it is there)"},
    {"remove NUMBER",
     "blanks each record holding the number, or cuts it off when last"},
    {"check",
     "a short last record, duplicates, bytes that are not digits or "
     "blanks"},
    {"--json", "one JSON document on standard output, for scripts"},
};

constexpr UsageItem kRegisterStatuses[] = {
    {"0", "done: listed, counted, found, added, removed; the file is sound"},
    {"1", "not found, already there, not there; the file is not sound"},
    {"2", "a wrong command line or number"},
    {"3",
     "the register or its log cannot be read or written (nothing was "
     "changed unless the message says so)"},
    {"4",
     "another process kept the register locked for 10 seconds; nothing "
     "was changed"},
};

// Several names in one row must be separated by exactly ", ", because the usage test splits there.
// It also drops the last letter of names ending in "COMn" or "DRIVE_X" before searching the
// documents.
constexpr UsageItem kEnvironment[] = {
    {"LINTEL_COMn", "the device of serial port n (default /dev/ttyS<n-1>)"},
    {"LINTEL_CONSOLE",
     "the sysop's terminal device, listen:PATH to serve the console on a "
     "socket for --attach, or none"},
    {"LINTEL_DRIVE_X", "the directory that DOS drive X: stands for"},
    {"LINTEL_SOCKET",
     "the caller's connection is the inherited socket with this descriptor"},
    {"LINTEL_TELNET", "1: the door speaks telnet on a socket line"},
    {"LINTEL_CHARSET",
     "the caller's character set: CP437 (default), UTF-8, or AUTO (asks the "
     "caller's terminal)"},
    {"PCBDRIVE, PCBDIR, PCBNODE, WCNODEID",
     "substituted into configuration line 1"},
    {"PCBDAT", "where PCBOARD.DAT is (PCBoard drop files)"},
    {"IRQ", "the interrupt line for /%IRQ%"},
    {"SHELL", "the sysop's shell for F5 (default /bin/sh)"},
};

// One column less than an 80-column terminal; the usage test holds every line of UsageText to it.
constexpr size_t kWidth = 79;

// Appends `text` to `out` wrapped at blanks to kWidth, every line after the
// first indented by `indent`; `column` is where the text starts.
void AppendWrapped(std::string& out, std::string_view text, size_t column,
                   size_t indent) {
  while (!text.empty()) {
    // The sizes are unsigned, so a column at or past kWidth would wrap to a huge room; 1 is used
    // instead.
    size_t room = kWidth > column ? kWidth - column : 1;
    size_t cut = text.size();
    if (cut > room) {
      // A blank at index `room` itself still counts, since the cut leaves it out: from column 24
      // the room is 55, and a piece of 55 characters ends exactly at column 79.
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) {
        // No blank within the room: the word is kept whole and runs past the margin up to the next
        // blank or the end.
        cut = std::min(text.find(' '), text.size());
      }
    }
    out.append(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    out += '\n';
    // Indenting only when text remains keeps trailing blanks off the end. Empty text never enters
    // the loop and gets no newline, so a table row needs a meaning.
    if (!text.empty()) {
      out.append(indent, ' ');
      column = indent;
    }
  }
}

// A table with its names in one column: a name too wide for the column gets
// a line of its own, its meaning on the next.
void AppendTable(std::string& out, std::string_view heading,
                 std::span<const UsageItem> items) {
  constexpr size_t kIndent = 2;
  constexpr size_t kNameColumn = 24;
  out.append(heading);
  out += '\n';
  for (const UsageItem& item : items) {
    out.append(kIndent, ' ');
    out.append(item.name);
    size_t column = kIndent + item.name.size();
    // At least two blanks must separate name and meaning. "--check CONFIG [...]" has 20
    // characters, ends at column 22 and stays on the line; "--register [DIR|FILE]" has 21 and gets
    // its own. Resetting the column also keeps the subtraction below from wrapping for longer
    // names.
    if (column + 1 >= kNameColumn) {
      out += '\n';
      column = 0;
    }
    out.append(kNameColumn - column, ' ');
    AppendWrapped(out, item.meaning, kNameColumn, kNameColumn);
  }
}

// Exit status 0 when the whole text went out.
int Print(std::FILE* stream, const std::string& text) {
  return PrintText(stream, text) ? 0 : 1;
}

}  // namespace

// The spans point at constants that live as long as the program, so callers may keep them.
std::span<const UsageItem> UsageArguments() { return kArguments; }
std::span<const UsageItem> UsageTools() { return kTools; }
std::span<const UsageItem> UsageRegisterCommands() { return kRegisterCommands; }
std::span<const UsageItem> UsageRegisterStatuses() { return kRegisterStatuses; }
std::span<const UsageItem> UsageEnvironment() { return kEnvironment; }

std::string UsageText() {
  std::string out =
      "Usage: qorvetta CONFIG [LOCAL] [/FD] [/n | *n | /%IRQ%]\n"
      "       qorvetta --check CONFIG [LOCAL] [/FD] [/n | *n]\n"
      "       qorvetta --attach SOCKET|DIRECTORY\n"
      "       qorvetta --register [DIR|FILE] COMMAND [NUMBER] [--json]\n"
      "       qorvetta --help | --version\n"
      "\n";
  AppendWrapped(out,
                "A BBS door that verifies a caller's telephone number. The "
                "BBS starts it for one caller in the node's directory, where "
                "the door keeps its own files. It always exits with status 0 "
                "and reports faults in LINTEL.ERR.",
                0, 0);
  out += '\n';
  AppendTable(out, "The door's command line:", kArguments);
  out += '\n';
  AppendTable(out, "Sysop tools:", kTools);
  out += '\n';
  // Headings are not wrapped; this one takes 77 columns, which leaves room for two more
  // characters.
  AppendTable(out,
              "Register commands (a NUMBER as 5551234567, 555-123-4567 or "
              "\"(555) 123-4567\"):",
              kRegisterCommands);
  out += '\n';
  AppendTable(out, "Register exit status:", kRegisterStatuses);
  out += '\n';
  AppendTable(out, "Environment:", kEnvironment);
  // Line breaks here are set by hand, as in the synopsis at the top, so edits must keep each line
  // within kWidth.
  out +=
      "\nThe manual page (man qorvetta) and the Linux BBS guide "
      "(docs/linux-bbs.md;\n/usr/share/doc/qorvetta/linux-bbs.md from the "
      "Debian package) say more.\n";
  return out;
}

std::string VersionText() { return "qorvetta " QORVETTA_VERSION "\n"; }

int RunUsageTool(std::string_view option) {
  if (option == "--help" || option == "-h") return Print(stdout, UsageText());
  if (option == "--version") return Print(stdout, VersionText());
  // Anything without a leading "--", such as a configuration file name, is left to the caller with
  // nothing printed.
  if (!option.starts_with("--")) return -1;
  // The tools not handled above, --check, --attach and --register, would also end here, so a
  // caller must deal with them first. The result is 2 even if this print fails.
  Print(stderr, "qorvetta: unknown option " + std::string(option) + "\n\n" +
                    UsageText());
  return 2;
}

}  // namespace qorvetta
