// An in-memory line: bytes the caller types, bytes the door sends, and a
// carrier switch. The port opener hands out ports over one shared line, so a
// line reset (close and reopen) finds the same caller.
#ifndef QORVETTA_TESTS_FAKES_MEMORY_LINE_H_
#define QORVETTA_TESTS_FAKES_MEMORY_LINE_H_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "serial/port.h"

namespace qorvetta {

struct MemoryLine {
  static constexpr int kFd = 1001;  // the fake descriptor the clock knows

  std::deque<uint8_t> input;  // what the caller has typed, not yet read
  std::string sent;           // every byte the door sent, in order
  bool carrier = true;
  // When set, the line hangs up after this many more bytes are sent.
  std::optional<size_t> hang_up_after;
  // Called after each send: time passing while the line carries it.
  std::function<void()> on_send;
  bool dtr = false;
  int opens = 0;
  int closes = 0;
  int open_ports = 0;
  // Told "open" and "close" as ports over the line come and go.
  std::function<void(const char*)> on_open_or_close;
  // Sent bytes the line has not taken yet (a slow line, or a caller's side
  // that has not acknowledged them): each send adds to it while
  // `holds_output`; tests take it down. `on_untaken` runs just after the
  // door has asked, as the line's word and bytes may arrive just then.
  size_t untaken = 0;
  bool holds_output = false;
  std::function<void()> on_untaken;
  // How many bytes had been sent, and how many ports closed, when the door
  // last waited for the line to take its output; -1 before it did.
  long sent_when_drained = -1;
  int closes_when_drained = -1;

  void Type(std::string_view bytes) {
    input.insert(input.end(), bytes.begin(), bytes.end());
  }
  // Takes what was sent since the last call.
  std::string TakeSent() {
    std::string s = sent.substr(taken_);
    taken_ = sent.size();
    return s;
  }

 private:
  size_t taken_ = 0;
};

class MemoryPort : public Port {
 public:
  explicit MemoryPort(std::shared_ptr<MemoryLine> line);
  ~MemoryPort() override;
  int ReceiveByte() override;
  void PurgeInput() override;
  bool CarrierDetect() override;
  void SetDtr(bool raised) override;
  size_t Send(std::string_view bytes) override;
  void Drain(std::chrono::milliseconds) override {
    line_->sent_when_drained = static_cast<long>(line_->sent.size());
    line_->closes_when_drained = line_->closes;
  }
  int WaitFd() const override { return MemoryLine::kFd; }
  size_t Untaken() override {
    const size_t untaken = line_->untaken;
    if (line_->on_untaken) line_->on_untaken();
    return untaken;
  }
  size_t Waiting() override { return line_->input.size(); }

 private:
  std::shared_ptr<MemoryLine> line_;
};

class FakePortOpener : public PortOpener {
 public:
  FakePortOpener() : line(std::make_shared<MemoryLine>()) {}
  std::unique_ptr<Port> OpenBuiltIn(int port_number, int irq) override;
  std::unique_ptr<Port> OpenFossil(int port_number, uint16_t& status) override;

  std::shared_ptr<MemoryLine> line;
  uint16_t fossil_status = kFossilSignature;
  int last_port = -1;
  int last_irq = -1;
  bool fail_open = false;  // OpenBuiltIn throws Fault 68
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_MEMORY_LINE_H_
