// A system log that keeps what the door logged.
#ifndef QORVETTA_TESTS_FAKES_RECORDING_SYSTEM_LOG_H_
#define QORVETTA_TESTS_FAKES_RECORDING_SYSTEM_LOG_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/system_log.h"

namespace qorvetta {

class RecordingSystemLog : public SystemLog {
 public:
  void Error(std::string_view message) override {
    errors.emplace_back(message);
  }

  std::vector<std::string> errors;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_RECORDING_SYSTEM_LOG_H_
