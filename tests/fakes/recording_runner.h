// A command runner that records what it was asked to run.
#ifndef QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_
#define QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace qorvetta {

class RecordingRunner : public CommandRunner {
 public:
  int Run(const std::vector<std::string>& argv, int output_fd) override {
    runs.push_back(argv);
    (void)output_fd;
    if (on_run) on_run(argv);
    return 0;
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
  int shells = 0;
  std::string shell_term;  // the TERM the last shell was given
  std::function<void(const std::vector<std::string>&)> on_run;
  std::function<void()> on_shell;  // runs "during" the shell
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_RECORDING_RUNNER_H_
