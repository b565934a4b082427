#include "platform/system_log.h"

#include <syslog.h>

#include <string>

namespace qorvetta {

namespace {

class Syslog : public SystemLog {
 public:
  void Error(std::string_view message) override {
    if (!open_) {
      // No LOG_CONS: a door must not write on the system console.
      openlog("qorvetta", LOG_PID, LOG_USER);
      open_ = true;
    }
    const std::string text(message);
    syslog(LOG_ERR, "%s", text.c_str());
  }

 private:
  bool open_ = false;
};

}  // namespace

SystemLog& RealSystemLog() {
  static Syslog log;
  return log;
}

}  // namespace qorvetta
