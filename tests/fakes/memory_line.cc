/*
 * Implements ports as thin views of one shared record: input is taken from its queue, output is
 * appended to its text, and opens and closes are counted there. The opener's switches decide
 * whether the door gets a port, a null pointer or a fault.
 */
#include "tests/fakes/memory_line.h"

#include "platform/fault.h"

namespace qorvetta {

MemoryPort::MemoryPort(std::shared_ptr<MemoryLine> line)
    : line_(std::move(line)) {
  ++line_->opens;
  ++line_->open_ports;
  line_->dtr = true;
  if (line_->on_open_or_close) line_->on_open_or_close("open");
}

// The counts change before the callback, so it already sees this port as closed.
MemoryPort::~MemoryPort() {
  ++line_->closes;
  --line_->open_ports;
  if (line_->on_open_or_close) line_->on_open_or_close("close");
}

int MemoryPort::ReceiveByte() {
  if (line_->input.empty()) return -1;
  int b = line_->input.front();
  line_->input.pop_front();
  return b;
}

void MemoryPort::PurgeInput() { line_->input.clear(); }

bool MemoryPort::CarrierDetect() { return line_->carrier; }

void MemoryPort::SetDtr(bool raised) { line_->dtr = raised; }

size_t MemoryPort::Send(std::string_view bytes) {
  if (!line_->carrier) return 0;
  size_t n = bytes.size();
  if (line_->hang_up_after) {
    // With 5 bytes left, a send of 8 delivers 5 and drops the carrier. A send of exactly 5 goes
    // through whole and leaves 0, so the next non-empty send hangs up.
    if (*line_->hang_up_after < n) {
      n = *line_->hang_up_after;
      line_->carrier = false;
      line_->hang_up_after.reset();
    } else {
      *line_->hang_up_after -= n;
    }
  }
  line_->sent.append(bytes.substr(0, n));
  if (line_->holds_output) line_->untaken += n;
  if (line_->on_send) line_->on_send();
  return n;
}

std::unique_ptr<Port> FakePortOpener::OpenBuiltIn(int port_number, int irq) {
  last_port = port_number;
  last_irq = irq;
  if (fail_open) throw Fault(kDeviceUnavailable, "fake port");
  return std::make_unique<MemoryPort>(line);
}

std::unique_ptr<Port> FakePortOpener::OpenFossil(int port_number,
                                                 uint16_t& status) {
  last_port = port_number;
  // Set before the test, so the caller can read the status when it gets null.
  status = fossil_status;
  if (fossil_status != kFossilSignature) return nullptr;
  return std::make_unique<MemoryPort>(line);
}

}  // namespace qorvetta
