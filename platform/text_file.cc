#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/fault.h"

namespace qorvetta {

namespace {

constexpr char kCtrlZ = 26;
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CREAT;
constexpr size_t kChunk = 64 * 1024;

// How much to read first from `fd`: the whole of a regular file and one
// byte more (to see its end), at most `most`. A buffer no larger than the
// file keeps the door's memory small: most of its files are a few hundred
// bytes.
size_t ReadSizeFor(int fd, size_t most) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kChunk;
  const auto size = static_cast<uint64_t>(st.st_size);
  return size < most ? static_cast<size_t>(size) + 1 : most;
}

// The first CR, LF or Ctrl-Z at or after `from`, or npos. A plain loop:
// find_first_of would look each byte up in the set with a call of its own,
// which made reading a large screen several times slower than the read.
size_t FindLineEnd(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == kCtrlZ) return i;
  }
  return std::string_view::npos;
}

// Writes all of `bytes`; 0 on success, else the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Checks that `base` in the directory `dir_fd` is, without a link, the
// regular file `read_from`; else throws the Fault naming `path`.
void CheckSameFile(int dir_fd, const std::string& base,
                   const FileIdentity& read_from, const std::string& path,
                   struct stat& st) {
  if (fstatat(dir_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ThrowErrno(errno, path);
  }
  if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, path);
  if (!S_ISREG(st.st_mode)) {
    throw Fault(kPathFileAccessError, PathAsOpened(path),
                NotRegularReason(st.st_mode));
  }
  if (IdentityOf(st) != read_from) throw NotTheFileRead(path);
}

// Creates a new file with a name nobody can guess beside `base` in
// `dir_fd`; its descriptor, or -1 with errno set.
int CreateTemporary(int dir_fd, const std::string& base, std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[12];
    if (getentropy(random, sizeof random) != 0) return -1;
    name = "." + base.substr(0, 200) + ".";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    const int fd =
        openat(dir_fd, name.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Overwrites the file `base` in `dir_fd`, which must still be `read_from`,
// with `bytes` and cuts it to their size.
void RewriteInPlace(int dir_fd, const std::string& base,
                    const FileIdentity& read_from, const std::string& path,
                    std::string_view bytes) {
  int fd = openat(dir_fd, base.c_str(),
                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, path);
  struct stat st {};
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && (!S_ISREG(st.st_mode) || IdentityOf(st) != read_from)) {
    close(fd);
    throw NotTheFileRead(path);
  }
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    err = errno;
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) ThrowErrno(err, path);
}

int OpenForReading(const std::string& path, LinkRule links) {
  switch (links) {
    case LinkRule::kAny:
      return OpenRegularFileThroughLinks(path);
    case LinkRule::kTrustedOnly:
      return OpenRegularFileThroughTrustedLinks(path, O_RDONLY);
    case LinkRule::kNone:
      break;
  }
  return OpenRegularFile(path, O_RDONLY);
}

}  // namespace

std::string FileEndsReason(int lines_read) {
  if (lines_read == 0) return "the file is empty";
  return "the file ends after line " + std::to_string(lines_read);
}

TextReader::TextReader(const std::string& path, LinkRule links)
    : path_(path),
      fd_(OpenForReading(path, links)),
      read_size_(ReadSizeFor(fd_, kChunk)) {}

TextReader::~TextReader() {
  if (fd_ >= 0) close(fd_);
}

void TextReader::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) < 0) ThrowErrno(errno, path_);
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  lines_ended_ = false;
  lines_read_ = 0;
  line_end_.clear();
  last_line_end_.clear();
}

bool TextReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  size_t old_size = buffer_.size();
  buffer_.resize(old_size + read_size_);
  ssize_t n;
  do {
    n = read(fd_, buffer_.data() + old_size, read_size_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    buffer_.resize(old_size);
    if (n < 0) ThrowErrno(errno, path_);
    eof_ = true;
    return false;
  }
  // A read that filled the request: the file is larger than it was when
  // opened (or has no size), and is read on in full-sized pieces.
  if (static_cast<size_t>(n) == read_size_) read_size_ = kChunk;
  buffer_.resize(old_size + static_cast<size_t>(n));
  return true;
}

std::optional<std::string> TextReader::ReadLine() {
  std::string line;
  if (!AppendLine(line)) return std::nullopt;
  return line;
}

bool TextReader::AppendLine(std::string& into) {
  if (!NextLine(into)) return false;
  ++lines_read_;
  return true;
}

bool TextReader::NextLine(std::string& into) {
  last_line_end_.clear();
  // Nothing after a Ctrl-Z is a line of the file (ReadRest still has it).
  if (lines_ended_) return false;
  size_t scanned = 0;  // bytes after pos_ known to hold no line end
  for (;;) {
    size_t end = FindLineEnd(buffer_, pos_ + scanned);
    if (end != std::string::npos) {
      into.append(buffer_, pos_, end - pos_);
      const char c = buffer_[end];
      if (c == kCtrlZ) {
        lines_ended_ = true;
        const bool empty = end == pos_;
        pos_ = end;
        return !empty;
      }
      pos_ = end + 1;
      std::string_view ended_by = c == '\r' ? "\r" : "\n";
      if (c == '\r') {
        if (pos_ == buffer_.size()) Fill();
        if (pos_ < buffer_.size() && buffer_[pos_] == '\n') {
          ++pos_;
          ended_by = "\r\n";
        }
      }
      last_line_end_ = ended_by;
      if (line_end_.empty()) line_end_ = ended_by;
      return true;
    }
    scanned = buffer_.size() - pos_;
    if (!Fill()) break;
  }
  if (pos_ == buffer_.size()) return false;
  into.append(buffer_, pos_);
  buffer_.clear();
  pos_ = 0;
  return true;
}

std::string TextReader::ReadLineOrFault() {
  std::optional<std::string> line = ReadLine();
  if (!line)
    throw Fault(kInputPastEnd, PathAsOpened(path_),
                FileEndsReason(lines_read_));
  return *std::move(line);
}

bool TextReader::AtEnd() {
  if (lines_ended_) return true;
  while (pos_ == buffer_.size()) {
    if (!Fill()) return true;
  }
  lines_ended_ = buffer_[pos_] == kCtrlZ;
  return lines_ended_;
}

std::string TextReader::ReadRest() {
  while (Fill()) {
  }
  std::string rest = buffer_.substr(pos_);
  buffer_.clear();
  pos_ = 0;
  lines_ended_ = true;  // no line is left
  return rest;
}

std::vector<std::string> TextReader::ReadLines(int max_lines) {
  std::vector<std::string> lines;
  while (max_lines < 0 || static_cast<int>(lines.size()) < max_lines) {
    std::optional<std::string> line = ReadLine();
    if (!line) break;
    lines.push_back(*std::move(line));
  }
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path, int max_lines,
                                       std::string* line_end) {
  TextReader reader(path);
  std::vector<std::string> lines = reader.ReadLines(max_lines);
  if (line_end && !reader.line_end().empty()) *line_end = reader.line_end();
  return lines;
}

void ReplaceTextFile(const std::string& path, std::string_view bytes,
                     const FileIdentity& read_from) {
  // A trusted link is followed so that the link itself stays in place; the
  // file is then reached through its directory's descriptor, so that what
  // is checked is what is replaced.
  const std::string target = FollowTrustedLinks(path);
  const std::string dir = DirectoryOf(target);
  const std::string base = BaseOf(target);
  const int dir_fd = OpenDirectoryWithoutLinks(dir);
  if (dir_fd < 0 && errno == ELOOP) {
    throw Fault(kPathFileAccessError, PathAsOpened(path), kLinkOnTheWayReason);
  }
  if (dir_fd < 0) ThrowErrno(errno, path);
  struct DirCloser {
    int fd;
    ~DirCloser() { close(fd); }
  } dir_closer{dir_fd};

  struct stat st {};
  CheckSameFile(dir_fd, base, read_from, path, st);
  // A file the door may not write stays as it is, although the directory
  // would let a new file be renamed over it.
  if (faccessat(dir_fd, base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
      0) {
    ThrowErrno(errno, path);
  }

  std::string temp;
  int fd = CreateTemporary(dir_fd, base, temp);
  if (fd < 0) {
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
      return RewriteInPlace(dir_fd, base, read_from, path, bytes);
    }
    ThrowErrno(err, path);
  }

  // Owner first: a change of owner may clear set-id bits. Only root may
  // give the file away, so a failure here is expected and harmless.
  [[maybe_unused]] int ignored = fchown(fd, st.st_uid, st.st_gid);
  int err = fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
  if (err == 0) err = WriteAll(fd, bytes);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0) {
    // The file may have been swapped while the new one was written.
    try {
      CheckSameFile(dir_fd, base, read_from, path, st);
    } catch (const Fault&) {
      unlinkat(dir_fd, temp.c_str(), 0);
      throw;
    }
    if (renameat(dir_fd, temp.c_str(), dir_fd, base.c_str()) != 0) err = errno;
  }
  if (err != 0) {
    unlinkat(dir_fd, temp.c_str(), 0);
    ThrowErrno(err, path);
  }

  // Make the rename itself durable; a failure here loses nothing.
  fsync(dir_fd);
}

std::optional<Fault> ProbeReplaceTextFile(const std::string& path) {
  try {
    // Rewritten in place or through a new file beside it: either way the
    // file must be this process's to write, and the disk not full.
    return ProbeOpenRegularFile(FollowTrustedLinks(path), O_WRONLY);
  } catch (const Fault& fault) {
    return fault;
  }
}

TextAppender::TextAppender(const std::string& path)
    : path_(path), fd_(OpenRegularFile(path, kAppendFlags, 0644)) {}

std::optional<Fault> TextAppender::Probe(const std::string& path) {
  return ProbeOpenRegularFile(path, kAppendFlags);
}

TextAppender::~TextAppender() {
  if (fd_ >= 0) close(fd_);
}

void TextAppender::WriteLine(std::string_view line) {
  WriteLines({std::string(line)});
}

void TextAppender::WriteLines(const std::vector<std::string>& lines) {
  if (fd_ < 0)
    throw Fault(kBadFileNumber, PathAsOpened(path_), "written after its close");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  const int err = WriteAll(fd_, bytes);
  if (err != 0) ThrowErrno(err, path_);
}

void TextAppender::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowErrno(errno, path_);
}

std::string ReadWholeFile(const std::string& path) {
  int fd = OpenRegularFileThroughLinks(path);
  // Read straight into the text, the whole file at once: no buffer on the
  // stack, whose pages would stay with the process.
  std::string bytes;
  for (size_t want = ReadSizeFor(fd, SIZE_MAX - 1);;) {
    const size_t old_size = bytes.size();
    bytes.resize(old_size + want);
    ssize_t n;
    do {
      n = read(fd, bytes.data() + old_size, want);
    } while (n < 0 && errno == EINTR);
    bytes.resize(old_size + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) {
      int err = errno;
      close(fd);
      ThrowErrno(err, path);
    }
    if (n == 0) break;
    if (static_cast<size_t>(n) == want) want = kChunk;  // larger than it was
  }
  close(fd);
  return bytes;
}

}  // namespace qorvetta
