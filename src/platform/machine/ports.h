// The I/O port bus.  Devices claim ports when they are built; writes can be
// recorded so tests check exact port sequences.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// ISA cards decode ten address bits.
inline constexpr uint16_t kPortMask = 0x3FF;

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
  // A word OUT to a pair of ports that both belong to this device: the low
  // byte to `port`, the high byte to the next.  A device may take it in one
  // call; the effect is that of the two byte OUTs.
  virtual void out16(uint16_t port, uint16_t value) {
    out(port, static_cast<uint8_t>(value));
    out(static_cast<uint16_t>((port + 1) & kPortMask), static_cast<uint8_t>(value >> 8));
  }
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
  // A word OUT: the low byte goes to port, the high byte to port + 1.  The
  // program programs a register this way before every line it draws.
  void out16(uint16_t port, uint16_t value) {
    if (recording_) log_.push_back({port, value, 16});
    const auto low_port = static_cast<uint16_t>(port & kPortMask);
    const auto high_port = static_cast<uint16_t>((port + 1) & kPortMask);
    PortDevice* device = devices_[low_port];
    if (device && device == devices_[high_port]) return device->out16(low_port, value);
    dispatch_out(low_port, static_cast<uint8_t>(value));
    dispatch_out(high_port, static_cast<uint8_t>(value >> 8));
  }

  void start_recording() {
    log_.clear();
    recording_ = true;
  }
  void stop_recording() { recording_ = false; }
  const std::vector<PortWrite>& recorded() const { return log_; }

 private:
  void dispatch_out(uint16_t port, uint8_t value);
  std::array<PortDevice*, kPortMask + 1> devices_{};
  std::vector<PortWrite> log_;
  bool recording_ = false;
};

}  // namespace platform
