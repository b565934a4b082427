// The drop-file writers' view of the session at the door's end: DOS names as
// the session's environment resolves them.
#ifndef QORVETTA_KIT_SESSION_WRITER_HOST_H_
#define QORVETTA_KIT_SESSION_WRITER_HOST_H_

#include <string>

#include "dropfiles/drop_file_writer_host.h"
#include "kit/session.h"

namespace qorvetta {

class SessionWriterHost : public DropFileWriterHost {
 public:
  explicit SessionWriterHost(Session& s) : s_(s) {}

  std::string Resolve(const std::string& dos_path) override;

 private:
  Session& s_;
};

}  // namespace qorvetta

#endif  // QORVETTA_KIT_SESSION_WRITER_HOST_H_
