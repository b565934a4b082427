// The sysop's shell on a pseudo-terminal of its own, for a console that
// relays it (to an attached client, or to a terminal that is not the door's
// controlling terminal). The shell opens the slave by name as the leader of
// a session of its own, so it has job control and the sysop's Ctrl-C reaches
// the shell's command; closing the master hangs the shell up.
#ifndef QORVETTA_CONSOLE_SHELL_PTY_H_
#define QORVETTA_CONSOLE_SHELL_PTY_H_

#include <cstdint>
#include <string_view>

namespace qorvetta {

class ShellPty {
 public:
  ShellPty() = default;
  ~ShellPty() { Close(); }
  ShellPty(const ShellPty&) = delete;
  ShellPty& operator=(const ShellPty&) = delete;

  // Opens a pair of `rows` × `columns`; the master is non-blocking. False
  // (nothing kept) when the system has no pseudo-terminal to give.
  bool Open(uint16_t rows, uint16_t columns);
  int master() const { return master_; }
  int slave() const { return slave_; }

  void Resize(uint16_t rows, uint16_t columns);
  // Writes what the sysop typed. Waits a little for a shell that is slow to
  // read; what it still does not take is lost, as typed-ahead keys are.
  void Write(std::string_view bytes);
  // The shell's session gets a hang-up: the master is closed.
  void HangUp();
  void Close();

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace qorvetta

#endif  // QORVETTA_CONSOLE_SHELL_PTY_H_
