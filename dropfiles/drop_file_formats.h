// The drop-file formats the door reads, one row each: how a path names the
// format, what it is called, how start-up reads it and how the door's end
// writes it back. Adding a format is one row here, its kind value in
// caller_record.h and its reader and writer in a file of their own.
#ifndef QORVETTA_DROPFILES_DROP_FILE_FORMATS_H_
#define QORVETTA_DROPFILES_DROP_FILE_FORMATS_H_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_reader_host.h"
#include "dropfiles/drop_file_writer_host.h"

namespace qorvetta {

// The next line of the configuration file, or nothing at its end.
using NextConfigLine = std::function<std::optional<std::string>()>;

struct DropFileFormat {
  // How the end of the upper-cased drop-file path names the format.
  enum class PathRule { kEndsWith, kLast12Contain };

  DropFileKind kind;  // set by its reader
  PathRule rule;      // with `path_text`
  std::string_view path_text;
  std::string_view name;  // as the sysop knows it
  // Reads caller.DropFilePath as start-up does; the configuration's next
  // lines are there for a format that takes some (GTUSER.BBS). Nothing, or
  // the file's own end of the run.
  std::optional<ReadFailure> (*read)(CallerRecord& c, DropFileReaderHost& host,
                                     const NextConfigLine& next_config_line);
  // Puts the caller back; nullptr for a format that is never written back.
  void (*write)(const CallerRecord& c, DropFileWriterHost& host);
  int start_location;  // start-up's step while the reader runs
};

// Every format, in the order the path rules are tried: the first match wins,
// so MYDOOR.SYS is DOOR.SYS and XUSERS.SYS is USERS.SYS.
std::span<const DropFileFormat> DropFileFormats();

// The format of a DropFileKind, or nullptr for none.
const DropFileFormat* DropFileFormatOfKind(DropFileKind kind);

// The format an upper-cased drop-file path names, or nullptr for none.
const DropFileFormat* DropFileFormatForPath(std::string_view upper_path);

// The formats' names as a list for people: "A, B, ... or Z".
std::string DropFileFormatNames();

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILE_FORMATS_H_
