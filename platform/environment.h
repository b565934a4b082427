// Environment variables, behind an interface so that tests can set them
// without touching the process environment.
#ifndef QORVETTA_PLATFORM_ENVIRONMENT_H_
#define QORVETTA_PLATFORM_ENVIRONMENT_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qorvetta {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value, or nothing when it is not set.
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
  // The value, or "" when unset.
  std::string GetOr(std::string_view name, std::string fallback = "") const;
};

// The process environment (getenv).
const Environment& ProcessEnvironment();

// A fixed set of variables, for tests and for --check.
class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string, std::less<>> vars)
      : vars_(std::move(vars)) {}
  void Set(std::string name, std::string value) { vars_[name] = value; }
  std::optional<std::string> Get(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace qorvetta

#endif  // QORVETTA_PLATFORM_ENVIRONMENT_H_
