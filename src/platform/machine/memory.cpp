#include "platform/machine/memory.h"

namespace platform {

Memory::Memory() : ram_(kRamBytes, 0), rom_(0x10000, 0xFF) {}

uint8_t Memory::read8(uint32_t address) {
  address &= kAddressMask;
  if (address < kRamBytes) return ram_[address];
  if (address >= kRomBase) return rom_[address - kRomBase];
  MemoryWindow* window = windows_[address >> kGranuleShift];
  return window ? window->read(address) : 0xFF;  // open bus
}

void Memory::write8(uint32_t address, uint8_t value) {
  address &= kAddressMask;
  if (address < kRamBytes) {
    ram_[address] = value;
    return;
  }
  if (address >= kRomBase) return;
  if (MemoryWindow* window = windows_[address >> kGranuleShift]) window->write(address, value);
}

uint16_t Memory::read16(uint32_t address) {
  address &= kAddressMask;
  if (address + 1 < kRamBytes) return static_cast<uint16_t>(ram_[address] | (ram_[address + 1] << 8));
  uint8_t low = read8(address);
  uint8_t high = read8(address + 1);
  return static_cast<uint16_t>(low | (high << 8));
}

// A word within one device window goes to the device in one call, so a run
// of stores (a clear, a copy) costs one dispatch a word; the bytes stored
// are the same as two byte stores.
void Memory::write16(uint32_t address, uint16_t value) {
  address &= kAddressMask;
  if (address + 1 < kRamBytes) {
    ram_[address] = static_cast<uint8_t>(value);
    ram_[address + 1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  const uint32_t next = (address + 1) & kAddressMask;
  MemoryWindow* window = windows_[address >> kGranuleShift];
  if (address >= kRamBytes && next < kRomBase && (next >> kGranuleShift) == (address >> kGranuleShift) && window) {
    window->write16(address, value);
    return;
  }
  write8(address, static_cast<uint8_t>(value));
  write8(address + 1, static_cast<uint8_t>(value >> 8));
}

void Memory::map(uint32_t base, uint32_t size, MemoryWindow* window) {
  for (uint32_t a = base; a < base + size; a += 1u << kGranuleShift) windows_[(a & kAddressMask) >> kGranuleShift] = window;
}

}  // namespace platform
