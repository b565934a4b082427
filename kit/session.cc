/*
 * Builds the session over the platform's services and tracks its current step number, which nested
 * scopes save on entry and put back on normal exit.
 */
#include "kit/session.h"

#include <exception>
#include <utility>

#include "kit/node_set_up.h"

namespace qorvetta {

Session::Session(const Platform& platform, std::string command_line)
    : line(platform.ports),
      out(caller, line.com, screens.local, input.InputResult),
      command_line_(std::move(command_line)),
      clock_(platform.clock),
      env_(platform.env),
      runner_(platform.runner),
      console_(platform.console),
      system_log_(platform.system_log) {
  out.hidden = &screens.hidden;
}

void Session::GiveSetUp(NodeSetUp setup) {
  setup_ = std::make_unique<const NodeSetUp>(std::move(setup));
}

bool Session::CommandLineLocal() const {
  return setup_ != nullptr && setup_->switches.Local;
}

StepInProgress::StepInProgress(Session& s, int location)
    : s_(s),
      interrupted_(s.location_),
      exceptions_(std::uncaught_exceptions()) {
  s_.location_ = location;
}

StepInProgress::~StepInProgress() {
  // Compared with the count at entry, not with zero, so a scope opened during unwinding still
  // restores: 1 then 1 restores, 0 then 1 keeps the step.
  if (std::uncaught_exceptions() == exceptions_) s_.location_ = interrupted_;
}

}  // namespace qorvetta
