// One open back-end of the serial layer: the built-in driver on a terminal
// device, the FOSSIL driver on standard input and output, a socket the BBS
// handed the door (telnet over it, when asked for), and (in tests) an
// in-memory line. Closing (the destructor) puts back what opening changed.
#ifndef QORVETTA_SERIAL_PORT_H_
#define QORVETTA_SERIAL_PORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/environment.h"

namespace qorvetta {

class Port {
 public:
  virtual ~Port() = default;

  // The next received byte (0..255), or -1 when none is waiting. Never blocks.
  virtual int ReceiveByte() = 0;
  // Discards every received byte not yet read.
  virtual void PurgeInput() = 0;
  // True while the carrier is present (DCD, or the other side of a
  // pseudo-terminal or pipe still open, and no hang-up seen).
  virtual bool CarrierDetect() = 0;
  virtual void SetDtr(bool raised) = 0;
  // Sends `bytes` in order, waiting for the line as needed. Returns how many
  // were sent: fewer than all means the first unsent byte could not be sent.
  virtual size_t Send(std::string_view bytes) = 0;
  // Waits, at most `limit`, until the line has taken everything sent, so
  // that nothing is lost when the door exits; returns at once where nothing
  // can be waiting.
  virtual void Drain(std::chrono::milliseconds /*limit*/) {}
  // A descriptor that becomes readable when bytes arrive, for poll(); -1 when
  // none.
  virtual int WaitFd() const = 0;

  // How many of the bytes sent the line has not taken yet (see
  // UntakenOutput); 0 where that cannot be told.
  virtual size_t Untaken() { return 0; }
  // How many received bytes wait to be read, on the line's own side and in
  // the kernel; a count only (it may be low where the port cannot tell).
  virtual size_t Waiting() { return 0; }
  // Discards the next `count` received bytes (fewer when fewer are waiting).
  virtual void Discard(size_t count) {
    for (size_t i = 0; i < count && ReceiveByte() >= 0; ++i) {
    }
  }
};

// What a FOSSIL driver answers its initialisation with when it is present.
inline constexpr uint16_t kFossilSignature = 0x1954;

// How ComOpen reaches a device. Throws Fault when a device cannot be opened.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  // The built-in driver on port `port_number` (1..15): the device named by
  // LINTEL_COMn, else /dev/ttyS<n-1>; raw mode, speed kept, XON/XOFF and
  // RTS/CTS, CLOCAL off, HUPCL off while held, DTR raised.
  virtual std::unique_ptr<Port> OpenBuiltIn(int port_number, int irq) = 0;
  // The FOSSIL driver: standard input and output. `status` becomes
  // kFossilSignature when both are usable. Returns nothing when the driver is
  // not usable.
  virtual std::unique_ptr<Port> OpenFossil(int port_number,
                                           uint16_t& status) = 0;
};

// Opens the real devices; reads LINTEL_COMn from `env`, which must outlive it.
// It keeps each terminal device it opened open until it is destroyed (after
// the Com that uses it), so that a line reset's close and reopen never hangs
// up the line, and a caller gone meanwhile is a lost carrier at the reopen.
std::unique_ptr<PortOpener> RealPortOpener(const Environment& env);

}  // namespace qorvetta

#endif  // QORVETTA_SERIAL_PORT_H_
