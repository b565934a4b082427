// A command runner that records what it was asked to run.
#ifndef QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_
#define QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace qorvetta {

class RecordingRunner : public CommandRunner {
 public:
  // Records the run; then asks `keep_waiting` `waits` times (a program
  // that runs that long), stopping when it says no, else returns `result`.
  Result Run(const std::vector<std::string>& argv, int output_fd,
             std::chrono::milliseconds limit,
             const std::function<bool()>& keep_waiting) override {
    runs.push_back(argv);
    (void)output_fd;
    last_limit = limit;
    if (on_run) on_run(argv);
    for (int i = 0; i < waits && keep_waiting; ++i) {
      if (on_wait) on_wait(i);
      if (!keep_waiting()) return {Result::End::kStopped, -1, 0};
    }
    return result;
  }
  void RunInteractiveShell(int terminal_fd, const std::string& term,
                           int hang_up_fd) override {
    (void)terminal_fd;
    (void)hang_up_fd;
    shell_term = term;
    ++shells;
    if (on_shell) on_shell();
  }

  std::vector<std::vector<std::string>> runs;
  Result result;
  int waits = 0;
  std::function<void(int)> on_wait;  // before each look of the wait
  std::chrono::milliseconds last_limit{0};
  int shells = 0;
  std::string shell_term;  // the TERM the last shell was given
  std::function<void(const std::vector<std::string>&)> on_run;
  std::function<void()> on_shell;  // runs "during" the shell
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_
