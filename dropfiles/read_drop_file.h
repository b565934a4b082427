// Running the reader of a drop-file kind as start-up does: USERINFO.DAT after
// the DOOR.SYS beside it, GTUSER.BBS with the port and node that the
// configuration's lines 5 and 6 give. The door and its node check share it.
#ifndef QORVETTA_DROPFILES_READ_DROP_FILE_H_
#define QORVETTA_DROPFILES_READ_DROP_FILE_H_

#include <functional>
#include <optional>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"

namespace qorvetta {

// The next line of the configuration file, or nothing at its end.
using NextConfigLine = std::function<std::optional<std::string>()>;

// Reads caller.DropFilePath as `kind` (a DropFileKind) into `c`. Returns
// false for a kind that has no reader. Failures throw Fault.
bool ReadDropFile(Int kind, CallerRecord& c, DropFileHost& host,
                  const NextConfigLine& next_config_line);

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_READ_DROP_FILE_H_
