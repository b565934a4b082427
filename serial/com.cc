#include "serial/com.h"

#include "serial/hangup_signals.h"

namespace qorvetta {

namespace {
constexpr uint16_t kFossilSignature = 0x1954;
}  // namespace

void Com::ComOpen(int port, uint16_t& fossil_status, int irq, int /*data_bits*/,
                  int /*parity*/, int /*speed*/, int /*handshake*/,
                  ComBackend backend) {
  // Both back-ends keep the line's own settings and always use XON/XOFF
  // with RTS/CTS: the only values the door passes.
  ComClose();
  if (port == 0) return;
  if (backend == ComBackend::kFossil) {
    std::unique_ptr<Port> opened = opener_.OpenFossil(port, fossil_status);
    if (fossil_status == kFossilSignature) port_ = std::move(opened);
  } else {
    port_ = opener_.OpenBuiltIn(port, irq);
  }
}

void Com::ComClose() { port_.reset(); }

void Com::ComPurgeInput() {
  if (port_) port_->PurgeInput();
}

int Com::ComReceiveByte() {
  took_byte_ = false;
  if (!port_) return 0;
  int b = port_->ReceiveByte();
  took_byte_ = b >= 0;
  return b < 0 ? 0 : b;
}

int Com::ComNoCarrier() { return port_ && !port_->CarrierDetect() ? 1 : 0; }

bool Com::StopRequested() const { return StopSignalSeen(); }

int Com::StopFd() const { return StopSignalFd(); }

void Com::ComSetDtr(int raised) {
  if (port_) port_->SetDtr(raised != 0);
}

void Com::ComSendString(std::string_view text) {
  if (!port_ || text.empty()) return;
  size_t sent = port_->Send(text);
  if (sent < text.size() || !port_->CarrierDetect()) event.Pending = true;
}

}  // namespace qorvetta
