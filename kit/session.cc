/*
 * Builds a session over platform services that must outlive it, and hands Output the caller
 * record, line, screens and input result, which are declared before it.
 */
#include "kit/session.h"

#include "kit/node_set_up.h"

namespace qorvetta {

Session::Session(const Platform& platform, std::string command_line)
    : com(platform.ports),
      out(caller, com, local, InputResult),
      CommandLine(std::move(command_line)),
      clock_(platform.clock),
      env_(platform.env),
      runner_(platform.runner),
      console_(platform.console) {
  out.hidden = &hidden_local;
}

bool Session::CommandLineLocal() const {
  return ParseCommandLine(CommandLine, env()).Local;
}

}  // namespace qorvetta
