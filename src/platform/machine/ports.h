// The I/O port bus.  Devices claim ports when they are built; writes can be
// recorded so tests check exact port sequences.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

struct PortWrite {
  uint16_t port = 0;
  uint16_t value = 0;
  uint8_t width = 8;  // 8, or 16 for a word OUT (index in the low byte, data in the high byte)
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

class PortBus {
 public:
  void map(uint16_t first, uint16_t last, PortDevice* device);

  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);
  // A word OUT: the low byte goes to port, the high byte to port + 1.
  void out16(uint16_t port, uint16_t value);

  void start_recording() {
    log_.clear();
    recording_ = true;
  }
  void stop_recording() { recording_ = false; }
  const std::vector<PortWrite>& recorded() const { return log_; }

 private:
  void dispatch_out(uint16_t port, uint8_t value);
  // ISA cards decode ten address bits.
  static constexpr uint16_t kPortMask = 0x3FF;
  std::array<PortDevice*, kPortMask + 1> devices_{};
  std::vector<PortWrite> log_;
  bool recording_ = false;
};

}  // namespace platform
