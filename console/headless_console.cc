// The console of a door that has no terminal for the sysop: the local screen
// is kept by its owner, nothing is drawn, no key ever arrives.
#include "console/open_console.h"

namespace qorvetta {
namespace {

class Headless : public Console {
 public:
  void Present(const ScreenImage&) override {}
  std::string ReadKey() override { return ""; }
  void DiscardKeys() override {}
  int WaitFd() const override { return -1; }
  bool ShowsNothing() const override { return true; }
  int Suspend() override { return -1; }
  void Resume() override {}
};

}  // namespace

std::unique_ptr<Console> HeadlessConsole() {
  return std::make_unique<Headless>();
}

}  // namespace qorvetta
