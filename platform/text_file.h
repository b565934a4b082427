// Text files as the door reads and writes them. A line ends at CR, CR LF or
// LF (drop files written on Linux use LF); a Ctrl-Z ends the file as it does
// under DOS. Lines are written with the line end the file was read with, CR
// LF for a new file. Opens are ordinary (deny-none)
// opens; every failure is a Fault with the door's error number.
#ifndef QORVETTA_PLATFORM_TEXT_FILE_H_
#define QORVETTA_PLATFORM_TEXT_FILE_H_

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.h"

namespace qorvetta {

// Which symbolic links a reader follows: any (the configuration file and the
// logs the sysop names), only those FollowTrustedLinks takes (a drop file,
// which is written back, and the screens shown to the caller), or none (a
// file the door writes itself, which it opens only without a link). Either
// way only a regular file is read, and the open never waits.
enum class LinkRule { kAny, kTrustedOnly, kNone };

// Reads a text file line by line, keeping its position between calls (the
// configuration file stays open after the kit's lines for the door's own).
class TextReader {
 public:
  // Opens `path` (a POSIX path, already resolved) for reading. Throws Fault
  // (53 when missing, 76 through a file taken for a directory, 70 when
  // denied, 75 for a directory, a FIFO, a device and other path faults).
  explicit TextReader(const std::string& path, LinkRule links = LinkRule::kAny);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next line without its line end, or nothing at the end of the file.
  std::optional<std::string> ReadLine();
  // The same appended to `into` (a long text built from many lines takes no
  // string of each); false, and nothing appended, at the end of the file.
  bool AppendLine(std::string& into);
  // The next line; at the end of the file a Fault 62 ("Input Past End").
  std::string ReadLineOrFault();
  // Up to `max_lines` next lines (all that are left when negative).
  std::vector<std::string> ReadLines(int max_lines = -1);
  // True when no further line can be read.
  bool AtEnd();
  // Goes back to the start of the file, to read it again as it was opened.
  void Rewind();
  // How the first line that has ended was ended ("\r\n", "\n" or "\r");
  // empty while none has.
  const std::string& line_end() const { return line_end_; }
  // How the line ReadLine returned last was ended: "\r\n", "\n", "\r", or
  // empty when the file or a Ctrl-Z ended it.
  const std::string& last_line_end() const { return last_line_end_; }
  // Every byte not yet returned as a line, as it is in the file: lines not
  // read, a Ctrl-Z and whatever follows it. Nothing is left to read after.
  std::string ReadRest();
  const std::string& path() const { return path_; }
  // The file that was opened.
  FileIdentity identity() const { return IdentityOf(fd_, path_); }

 private:
  // AppendLine without the count of lines read.
  bool NextLine(std::string& into);
  // Reads more of the file onto the end of buffer_; false at its end.
  bool Fill();

  std::string path_;
  int fd_ = -1;
  size_t read_size_;    // bytes to ask for in the next read
  std::string buffer_;  // bytes read but not yet consumed start at pos_
  size_t pos_ = 0;
  bool eof_ = false;    // the file has no more bytes
  int lines_read_ = 0;  // by ReadLine and AppendLine since the open or Rewind
  bool lines_ended_ = false;  // a Ctrl-Z (at pos_) or ReadRest ended them
  std::string line_end_;
  std::string last_line_end_;
};

// The reason of the fault for a file that has no more lines to read
// ("Input Past End") after `lines_read`: "the file ends after line 3".
std::string FileEndsReason(int lines_read);

// Reads up to `max_lines` lines of a text file (all lines when negative).
// With `line_end`, sets it to how the file's first line ended; it is left
// alone when no line has ended.
std::vector<std::string> ReadTextLines(const std::string& path,
                                       int max_lines = -1,
                                       std::string* line_end = nullptr);

// Writes `bytes` to a temporary file in the same directory and renames it
// over `path`, keeping the old file's permission
// bits (and, where allowed, its owner); a failure part-way leaves the old
// file whole. Where the directory takes no new file the file is rewritten in
// place. A symbolic link is followed as FollowTrustedLinks allows, so the
// link stays. Only the file `read_from` is written: when `path` leads
// anywhere else now, or to no regular file, nothing is written and the
// Fault is 70 (75 for what is not a regular file, 53 when it is gone).
void ReplaceTextFile(const std::string& path, std::string_view bytes,
                     const FileIdentity& read_from);

// What ReplaceTextFile(path, ...) would do with the file it names now,
// found without writing: the Fault it would throw (a link it does not follow,
// a file this process may not write, what is not a regular file, a full
// disk), or nothing.
std::optional<Fault> ProbeReplaceTextFile(const std::string& path);

// A text file opened for appending whole lines (the activity log, LINTEL.ERR).
// The file is created when missing; it must be a regular file reached without
// a symbolic link (OpenRegularFile).
class TextAppender {
 public:
  explicit TextAppender(const std::string& path);  // throws Fault
  // What the constructor would do with `path`, found without creating or
  // changing it (ProbeOpenRegularFile): nothing, or the Fault it would throw.
  static std::optional<Fault> Probe(const std::string& path);
  ~TextAppender();
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  // Appends `line` and CR LF in one write. Throws Fault (61 on a full disk,
  // 52 after Close).
  void WriteLine(std::string_view line);
  // Appends each of `lines` and CR LF after it, all in one write.
  void WriteLines(const std::vector<std::string>& lines);
  void Close();
  bool is_open() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Reads a whole regular file as bytes, links followed. Throws Fault.
std::string ReadWholeFile(const std::string& path);

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_TEXT_FILE_H_
