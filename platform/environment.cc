/*
 * Looks variables up in the process environment or in a map, with one shared fallback rule built
 * on the virtual Get().
 */
#include "platform/environment.h"

#include <cstdlib>

namespace qorvetta {

std::string Environment::GetOr(std::string_view name,
                               std::string fallback) const {
  auto value = Get(name);
  // A variable set to an empty string counts as set, so the fallback is not used.
  return value ? *value : fallback;
}

namespace {
class ProcessEnv : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    // getenv() needs a terminated string, which a string_view does not guarantee.
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }
};
}  // namespace

const Environment& ProcessEnvironment() {
  static const ProcessEnv env;
  return env;
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace qorvetta
