// What `qorvetta --help` and `qorvetta --version` print: the command lines,
// the environment variables and the sysop's tools, each kept as a table so
// that a new variable or tool is one more row. README.md and the manual page
// say the same; a test holds them to these tables.
#ifndef QORVETTA_DOOR_USAGE_H_
#define QORVETTA_DOOR_USAGE_H_

#include <span>
#include <string>
#include <string_view>

namespace qorvetta {

// One row of a usage table: what is typed or set, and what it means.
struct UsageItem {
  std::string_view name;
  std::string_view meaning;
};

// The words of the door's own command line.
std::span<const UsageItem> UsageArguments();
// The sysop's tools: the options that come first on the command line.
std::span<const UsageItem> UsageTools();
// The commands of --register, and its exit statuses.
std::span<const UsageItem> UsageRegisterCommands();
std::span<const UsageItem> UsageRegisterStatuses();
// The environment variables the door reads. A name may list several,
// separated by ", ".
std::span<const UsageItem> UsageEnvironment();

// The whole usage text.
std::string UsageText();
// "qorvetta " and the version.
std::string VersionText();

// Runs a sysop tool that prints text: --help, -h and --version print on
// standard output and return 0; any other option starting "--" is an
// unknown option (a message and the usage on standard error, 2). Returns -1
// when `option` is none of these. Nothing else is touched: no file is
// written, no line opened.
int RunUsageTool(std::string_view option);

}  // namespace qorvetta

#endif  // QORVETTA_DOOR_USAGE_H_
