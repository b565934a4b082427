#include "serial/com.h"

#include <string>
#include <utility>

#include "serial/hangup_signals.h"
#include "serial/port.h"

namespace qorvetta {

namespace {
// The most sent before the caller's time is looked at again: a few tenths of
// a second even on a slow line.
constexpr size_t kSendPiece = 4096;
}  // namespace

uint16_t Com::ComOpen(ComBackend backend, int port, int irq) {
  ComClose();
  if (port == 0) return 0;
  if (backend == ComBackend::kFossil) {
    uint16_t fossil_status = 0;
    std::unique_ptr<Port> opened = opener_.OpenFossil(port, fossil_status);
    if (fossil_status == kFossilSignature) port_ = std::move(opened);
    return fossil_status;
  }
  port_ = opener_.OpenBuiltIn(port, irq);
  return 0;
}

void Com::ComClose() { port_.reset(); }

void Com::ComPurgeInput() {
  if (port_) port_->PurgeInput();
  input_.Reset();
}

size_t Com::DiscardInputWhileUntaken() {
  if (!port_) return 0;
  // Counted first: a byte counted now arrived before the count of what is
  // untaken is read, so it was sent before the caller had everything.
  const size_t waiting = port_->Waiting();
  const size_t untaken = port_->Untaken();
  if (untaken == 0) return 0;
  if (waiting > 0) {
    port_->Discard(waiting);
    input_.Reset();
  }
  return untaken;
}

int Com::ComReceiveByte() {
  took_byte_ = false;
  if (!port_) return 0;
  const int b = port_->ReceiveByte();
  if (b < 0) return 0;
  took_byte_ = true;
  return input_.Feed(static_cast<uint8_t>(b)).value_or(0);
}

int Com::ComNoCarrier() { return port_ && !port_->CarrierDetect() ? 1 : 0; }

bool Com::StopRequested() const { return StopSignalSeen(); }

bool Com::HangupSignalled() const { return HangupSeen(); }

int Com::StopFd() const { return StopSignalFd(); }

int Com::HangupFd() const { return HangupSeen() ? -1 : HangupSignalFd(); }

void Com::ComSetDtr(int raised) {
  if (port_) port_->SetDtr(raised != 0);
}

void Com::ComSendString(std::string_view text) {
  if (!port_ || text.empty()) return;
  std::string encoded;
  std::string_view bytes = text;
  if (charset() != CallerCharset::kCp437) {
    encoded = EncodeForCaller(text, charset());
    bytes = encoded;
  }
  // Once the caller's time is up nothing more goes out until the kit has
  // acted on it; a long text is sent in pieces so that the time is looked
  // at while it goes out.
  while (!bytes.empty()) {
    if (send_time_up_ || (time_is_up_ && time_is_up_())) {
      send_time_up_ = true;
      return;
    }
    const std::string_view piece = bytes.substr(0, kSendPiece);
    const size_t sent = port_->Send(piece);
    if (sent < piece.size()) {
      event.Pending = true;
      return;
    }
    bytes.remove_prefix(piece.size());
  }
  if (!port_->CarrierDetect()) event.Pending = true;
}

void Com::SetSendTimeLimit(std::function<bool()> time_is_up) {
  time_is_up_ = std::move(time_is_up);
  send_time_up_ = false;
}

}  // namespace qorvetta
