// The serial layer's operations on the modem line (ComOpen ... ComSendString)
// over whichever back-end is open, and the carrier-loss event it raises.
#ifndef QORVETTA_SERIAL_COM_H_
#define QORVETTA_SERIAL_COM_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "serial/caller_charset.h"
#include "serial/caller_input.h"
#include "serial/port.h"

namespace qorvetta {

// The carrier-loss event: Pending is set by the serial layer when a send
// finds the carrier gone; Armed and Running belong to the kit's watch.
struct CarrierEvent {
  bool Pending = false;
  bool Armed = false;
  bool Running = false;
};

enum class ComBackend { kBuiltIn, kFossil };

class Com {
 public:
  explicit Com(PortOpener& opener) : opener_(opener) {}

  // Opens port `port` (0 opens nothing) through `backend`, closing what was
  // open first; the built-in driver takes the interrupt line `irq`. Either
  // keeps the line's own character size, parity and speed and uses XON/XOFF
  // with RTS/CTS. Returns the FOSSIL driver's answer (the port opens only
  // when it is kFossilSignature), 0 for the built-in driver or port 0. A
  // device that cannot be opened throws Fault.
  uint16_t ComOpen(ComBackend backend, int port, int irq = 0);
  // Closes the port, putting back the settings it found. Harmless when closed.
  void ComClose();
  void ComPurgeInput();
  // The next key received, or 0 at once when none is waiting (or closed).
  // The caller's terminal's escape sequences read as 0, byte by byte, and a
  // UTF-8 character (with that character set) as its CP437 code.
  int ComReceiveByte();
  // Whether the last ComReceiveByte took a byte off the line: a NUL byte
  // reads as 0, as no byte does, and more may be waiting behind it.
  bool took_byte() const { return took_byte_; }
  // Non-zero when the port is open and the carrier is gone.
  int ComNoCarrier();
  // True once the door has been told to stop (SIGTERM, SIGINT, SIGQUIT): the
  // call ends as at a lost carrier, in local mode too.
  bool StopRequested() const;
  // True once a hang-up signal (SIGHUP, SIGPIPE) or a stop signal has come.
  bool HangupSignalled() const;
  // For poll(): readable once the door has been told to stop.
  int StopFd() const;
  // For poll(): readable when a hang-up or stop signal arrives; -1 once one
  // has (the line then reports the carrier gone), so a wait never spins on
  // it.
  int HangupFd() const;
  void ComSetDtr(int raised);
  // Sends the bytes in order, in the caller's character set. At the first
  // byte that cannot be sent, or when the carrier is gone afterwards, stops
  // and sets event.Pending.
  void ComSendString(std::string_view text);
  // While the line has not taken everything sent, the caller cannot have
  // seen it whole: discards what has been received, and returns how many
  // sent bytes the line still holds. 0 once it has taken them all (or
  // cannot tell); what was received is then left alone, so that a key that
  // came with the line's word that it has taken the bytes (a TCP
  // acknowledgement) is kept.
  size_t DiscardInputWhileUntaken();
  // Waits, at most `limit`, until the line has taken everything sent.
  void ComDrain(std::chrono::milliseconds limit) {
    if (port_) port_->Drain(limit);
  }

  // The caller's time limit during sends: `time_is_up` is asked before each
  // piece of a text goes out, and once it says yes the send stops there and
  // every later send sends nothing, until the limit is set again (nullptr:
  // none). The kit acts on send_time_up() at its next checkpoint.
  void SetSendTimeLimit(std::function<bool()> time_is_up);
  bool send_time_up() const { return send_time_up_; }

  // The caller's character set, for both directions; it outlives a close.
  void set_charset(CallerCharset charset) { input_.set_charset(charset); }
  CallerCharset charset() const { return input_.charset(); }
  // The cursor position the caller's terminal reported last, taken once.
  std::optional<CursorReport> TakeCursorReport() {
    return input_.TakeCursorReport();
  }

  bool is_open() const { return port_ != nullptr; }
  int WaitFd() const { return port_ ? port_->WaitFd() : -1; }
  // Installs an already open back-end (tests, inherited sockets).
  void Attach(std::unique_ptr<Port> port) { port_ = std::move(port); }

  CarrierEvent event;

 private:
  PortOpener& opener_;
  std::unique_ptr<Port> port_;
  bool took_byte_ = false;
  CallerInput input_;
  std::function<bool()> time_is_up_;
  bool send_time_up_ = false;
};

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_COM_H_
