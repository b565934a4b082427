// What a drop-file reader needs from the door, and how it reports that it
// read no caller. Start-up runs the readers while it reads the node's set-up,
// before it shows anything (kit/node_set_up.cc); tests run them over a
// temporary directory. A file that cannot be read as its format is a Fault.
#ifndef QORVETTA_DROPFILES_DROP_FILE_READER_HOST_H_
#define QORVETTA_DROPFILES_DROP_FILE_READER_HOST_H_

#include <string>

#include "platform/clock.h"
#include "platform/environment.h"

namespace qorvetta {

class DropFileReaderHost {
 public:
  virtual ~DropFileReaderHost() = default;

  // Returns when `dos_path` names an existing file; otherwise throws Fault
  // 53 (file not found) at `location`, the reader's own step.
  virtual void CheckSystemFile(const std::string& dos_path, int location) = 0;

  // The POSIX path for a DOS name (see platform/dos_names.h); the host may
  // note each file a reader opens.
  virtual std::string Resolve(const std::string& dos_path) = 0;

  virtual LocalTime Now() = 0;
  virtual const Environment& env() = 0;
};

// A reader's own end of the run, returned instead of a caller: the file says
// that no door is to run, or it is too short to be read. Start-up shows
// `message` (nothing when it is empty) and ends the door, logging nothing.
struct ReadFailure {
  std::string message;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILE_READER_HOST_H_
