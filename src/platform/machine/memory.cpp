#include "platform/machine/memory.h"

namespace platform {

Memory::Memory() : ram_(kRamBytes, 0), rom_(0x10000, 0xFF) {}

uint8_t Memory::read_device(uint32_t address) {
  if (address >= kRomBase) return rom_[address - kRomBase];
  MemoryWindow* window = windows_[address >> kGranuleShift];
  return window ? window->read(address) : 0xFF;  // open bus
}

void Memory::write_device(uint32_t address, uint8_t value) {
  if (address >= kRomBase) return;
  if (MemoryWindow* window = windows_[address >> kGranuleShift]) window->write(address, value);
}

// A word within one device window goes to the device in one call, so a run
// of stores (a clear, a copy) costs one dispatch a word.
void Memory::write16_device(uint32_t address, uint16_t value) {
  const uint32_t next = (address + 1) & kAddressMask;
  MemoryWindow* window = windows_[address >> kGranuleShift];
  if (address >= kRamBytes && next < kRomBase && (next >> kGranuleShift) == (address >> kGranuleShift) && window) {
    window->write16(address, value);
    return;
  }
  write8(address, static_cast<uint8_t>(value));
  write8(address + 1, static_cast<uint8_t>(value >> 8));
}

void Memory::map_direct(uint32_t base, uint32_t size, uint8_t* bytes) {
  for (uint32_t at = 0; at < size; at += 1u << kGranuleShift)
    direct_[((base + at) & kAddressMask) >> kGranuleShift] = bytes ? bytes + at : nullptr;
}

void Memory::map(uint32_t base, uint32_t size, MemoryWindow* window) {
  for (uint32_t a = base; a < base + size; a += 1u << kGranuleShift) windows_[(a & kAddressMask) >> kGranuleShift] = window;
}

}  // namespace platform
