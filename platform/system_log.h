// The system log (syslog; journalctl shows it), where a fault's report goes
// when LINTEL.ERR cannot take it: a node directory the door may not write, a
// full disk.
#ifndef QORVETTA_PLATFORM_SYSTEM_LOG_H_
#define QORVETTA_PLATFORM_SYSTEM_LOG_H_

#include <string_view>

namespace qorvetta {

class SystemLog {
 public:
  virtual ~SystemLog() = default;

  // Logs `message` as one entry of priority "error".
  virtual void Error(std::string_view message) = 0;
};

// syslog(3) to /dev/log, as user "qorvetta" with the process's id, facility
// user. Connects at the first message; a system with no log loses it.
SystemLog& RealSystemLog();

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_SYSTEM_LOG_H_
