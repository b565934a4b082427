// What a drop-file writer needs from the door at its end: DOS names. The kit
// implements it over the session (kit/session_writer_host.h); tests implement
// it over a temporary directory. A write that fails is a Fault.
#ifndef QORVETTA_DROPFILES_DROP_FILE_WRITER_HOST_H_
#define QORVETTA_DROPFILES_DROP_FILE_WRITER_HOST_H_

#include <string>

namespace qorvetta {

class DropFileWriterHost {
 public:
  virtual ~DropFileWriterHost() = default;

  // The POSIX path for a DOS name (see platform/dos_names.h).
  virtual std::string Resolve(const std::string& dos_path) = 0;
};

}  // namespace qorvetta

#endif  // QORVETTA_DROPFILES_DROP_FILE_WRITER_HOST_H_
