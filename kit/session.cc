#include "kit/session.h"

#include "kit/node_set_up.h"

namespace qorvetta {

Session::Session(const Platform& platform, std::string command_line)
    : com(platform.ports),
      out(caller, com, local, InputResult),
      command_line_(std::move(command_line)),
      clock_(platform.clock),
      env_(platform.env),
      runner_(platform.runner),
      console_(platform.console) {
  out.hidden = &hidden_local;
}

void Session::GiveSetUp(NodeSetUp setup) {
  setup_ = std::make_unique<const NodeSetUp>(std::move(setup));
}

bool Session::CommandLineLocal() const {
  return setup_ != nullptr && setup_->switches.Local;
}

}  // namespace qorvetta
