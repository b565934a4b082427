/*
 * Looks up a DOS path through ResolveDosName with the session's environment.
 */
#include "kit/session_writer_host.h"

#include "platform/dos_names.h"

namespace qorvetta {

std::string SessionWriterHost::Resolve(const std::string& dos_path) {
  return ResolveDosName(dos_path, s_.env());
}

}  // namespace qorvetta
