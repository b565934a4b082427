#include "serial/hangup_signals.h"

#include <signal.h>

#include "platform/signals.h"

namespace qorvetta {
namespace {

SignalFlag hangup_flag;  // any of the five
SignalFlag stop_flag;    // SIGTERM, SIGINT, SIGQUIT

}  // namespace

void InstallHangupSignals() {
  RouteSignal(SIGHUP, {&hangup_flag});
  RouteSignal(SIGPIPE, {&hangup_flag});
  // A stop is a hang-up too: the line reports the carrier gone.
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    RouteSignal(sig, {&stop_flag, &hangup_flag});
  }
}

bool HangupSeen() { return hangup_flag.raised(); }

bool StopSignalSeen() { return stop_flag.raised(); }

int StopSignalFd() { return stop_flag.fd(); }

int HangupSignalFd() { return hangup_flag.fd(); }

void ClearHangupSeen() {
  hangup_flag.Lower();
  stop_flag.Lower();
}

}  // namespace qorvetta
