// The 1 MB physical address space: RAM below A0000h, the video windows
// (routed to the cards), and the system ROM at F0000h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// A device's memory window.  Addresses are physical (20-bit).
class MemoryWindow {
 public:
  virtual ~MemoryWindow() = default;
  virtual uint8_t read(uint32_t address) = 0;
  virtual void write(uint32_t address, uint8_t value) = 0;
  // A word store, low byte first, at an address whose next byte lies in the
  // same window; a device may do it in one step.
  virtual void write16(uint32_t address, uint16_t value) {
    write(address, static_cast<uint8_t>(value));
    write(address + 1, static_cast<uint8_t>(value >> 8));
  }
};

inline constexpr uint32_t kRamBytes = 0xA0000;
inline constexpr uint32_t kRomBase = 0xF0000;
inline constexpr uint32_t kAddressMask = 0xFFFFF;

class Memory {
 public:
  Memory();

  uint8_t read8(uint32_t address);
  void write8(uint32_t address, uint8_t value);
  uint16_t read16(uint32_t address);  // little endian, byte by byte
  void write16(uint32_t address, uint16_t value);

  // Routes [base, base + size) to a device; base and size are multiples of 16 KB.
  void map(uint32_t base, uint32_t size, MemoryWindow* window);

  uint8_t* ram() { return ram_.data(); }
  const uint8_t* ram() const { return ram_.data(); }
  uint8_t* rom() { return rom_.data(); }  // 64 KB at F0000h, read-only to the program

 private:
  static constexpr uint32_t kGranuleShift = 14;  // 16 KB
  std::vector<uint8_t> ram_;
  std::vector<uint8_t> rom_;
  std::array<MemoryWindow*, 64> windows_{};
};

inline uint32_t linear_address(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & kAddressMask;
}

}  // namespace platform
