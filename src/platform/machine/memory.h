// The 1 MB physical address space: RAM below A0000h, the video windows
// (routed to the cards), and the system ROM at F0000h.  RAM, the EGA
// planes at A000h and windows of plain bytes (CGA and Hercules memory) are
// reached inline, since the program's drawing and clearing load and store
// byte by byte; other windows through their devices' virtual read and write.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/ega_planes.h"
#include "platform/shared/video_memory.h"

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

// RAM is conventional memory; the EGA planes' window starts where it ends.
inline constexpr uint32_t kRamBytes = kConventionalMemoryBytes;
inline constexpr uint32_t kRomBase = 0xF0000;
inline constexpr uint32_t kAddressMask = 0xFFFFF;

class Memory {
 public:
  Memory();

  uint8_t read8(uint32_t address) {
    address &= kAddressMask;
    if (address < kRamBytes) return ram_[address];
    if (const uint32_t offset = address - kPlaneWindowBase; offset < EgaPlanes::kBytes && planes_)
      return planes_->read(static_cast<uint16_t>(offset));
    if (const uint8_t* bytes = direct_[address >> kGranuleShift]) return bytes[address & kGranuleMask];
    return read_device(address);
  }
  void write8(uint32_t address, uint8_t value) {
    address &= kAddressMask;
    if (address < kRamBytes) {
      ram_[address] = value;
    } else if (const uint32_t offset = address - kPlaneWindowBase; offset < EgaPlanes::kBytes && planes_) {
      planes_->write(static_cast<uint16_t>(offset), value);
    } else if (uint8_t* bytes = direct_[address >> kGranuleShift]) {
      bytes[address & kGranuleMask] = value;
      direct_stored_ = true;
    } else {
      write_device(address, value);
    }
  }
  uint16_t read16(uint32_t address) {  // little endian, byte by byte
    address &= kAddressMask;
    if (address + 1 < kRamBytes) return static_cast<uint16_t>(ram_[address] | (ram_[address + 1] << 8));
    const uint8_t low = read8(address);
    return static_cast<uint16_t>(low | (read8(address + 1) << 8));
  }
  // A word within one window goes to its device in one step; the bytes
  // stored are the same as two byte stores.
  void write16(uint32_t address, uint16_t value) {
    address &= kAddressMask;
    if (address + 1 < kRamBytes) {
      ram_[address] = static_cast<uint8_t>(value);
      ram_[address + 1] = static_cast<uint8_t>(value >> 8);
    } else if (const uint32_t offset = address - kPlaneWindowBase; offset + 1 < EgaPlanes::kBytes && planes_) {
      planes_->write(static_cast<uint16_t>(offset), static_cast<uint8_t>(value));
      planes_->write(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    } else if (uint8_t* bytes = direct_[address >> kGranuleShift]; bytes && (address & kGranuleMask) != kGranuleMask) {
      bytes[address & kGranuleMask] = static_cast<uint8_t>(value);
      bytes[(address & kGranuleMask) + 1] = static_cast<uint8_t>(value >> 8);
      direct_stored_ = true;
    } else {
      write16_device(address, value);
    }
  }

  // Routes [base, base + size) to a device; base and size are multiples of 16 KB.
  void map(uint32_t base, uint32_t size, MemoryWindow* window);
  // The 64 KB at A000h go to the EGA planes.
  void map_planes(EgaPlanes* planes) { planes_ = planes; }
  // Loads and stores in [base, base + size) go straight to `bytes`, a
  // device's memory that holds what is stored and has no other effect;
  // null hands the range back to its window.  Multiples of 16 KB.
  void map_direct(uint32_t base, uint32_t size, uint8_t* bytes);
  // Whether a store to a direct range came since the last call, so the
  // machine can tell the picture may have changed.
  bool take_direct_stored() {
    const bool stored = direct_stored_;
    direct_stored_ = false;
    return stored;
  }

  uint8_t* ram() { return ram_.data(); }
  const uint8_t* ram() const { return ram_.data(); }
  uint8_t* rom() { return rom_.data(); }  // 64 KB at F0000h, read-only to the program

 private:
  uint8_t read_device(uint32_t address);
  void write_device(uint32_t address, uint8_t value);
  void write16_device(uint32_t address, uint16_t value);

  static constexpr uint32_t kGranuleShift = 14;  // 16 KB
  static constexpr uint32_t kGranuleMask = (1u << kGranuleShift) - 1;
  std::vector<uint8_t> ram_;
  std::vector<uint8_t> rom_;
  std::array<MemoryWindow*, 64> windows_{};
  std::array<uint8_t*, 64> direct_{};  // each a granule's first byte
  bool direct_stored_ = false;
  EgaPlanes* planes_ = nullptr;
};

inline uint32_t linear_address(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & kAddressMask;
}

}  // namespace platform
