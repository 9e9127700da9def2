/*
 * Forwards port I/O, segmented memory access, software interrupts and exit to the current machine.
 * The near calls skip the machine's memory interface and index host RAM directly, starting at the
 * data segment's linear base.
 */
#include "platform/dos/pc.h"

#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

namespace platform {

namespace {
// Real-mode linear address of the data segment: the segment number shifted left four bits, so a
// segment of 0x1000 would start at 0x10000.
constexpr uint32_t kDataBase = static_cast<uint32_t>(kDataSegment) << 4;
}

void outp(uint16_t port, uint8_t value) { current_machine().ports().out8(port, value); }
void outpw(uint16_t port, uint16_t value) { current_machine().ports().out16(port, value); }
uint8_t inp(uint16_t port) { return current_machine().ports().in8(port); }

uint8_t peekb(uint16_t segment, uint16_t offset) {
  return current_machine().memory().read8(linear_address(segment, offset));
}
void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
  current_machine().memory().write8(linear_address(segment, offset), value);
}
uint16_t peekw(uint16_t segment, uint16_t offset) {
  return current_machine().memory().read16(linear_address(segment, offset));
}
void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
  current_machine().memory().write16(linear_address(segment, offset), value);
}

// Recomputed on every call from the current machine's RAM pointer, so a change of current machine
// is picked up.
uint8_t* data_segment() { return current_machine().memory().ram() + kDataBase; }

uint8_t near_read8(uint16_t offset) { return data_segment()[offset]; }
void near_write8(uint16_t offset, uint8_t value) { data_segment()[offset] = value; }
int16_t near_read16(uint16_t offset) {
  const uint8_t* ds = data_segment();
  // Little-endian, with the low byte at offset and the high byte at offset+1; the uint16_t cast
  // wraps the second byte of offset 0xFFFF to offset 0 of the same segment.
  return static_cast<int16_t>(ds[offset] | (ds[static_cast<uint16_t>(offset + 1)] << 8));
}
void near_write16(uint16_t offset, int16_t value) {
  uint8_t* ds = data_segment();
  ds[offset] = static_cast<uint8_t>(value);
  // The high byte is taken from the unsigned value, so -2 (0xFFFE) stores 0xFE and then 0xFF.
  ds[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

void int86(uint8_t vector, Regs& regs) { current_machine().int86(vector, regs); }

void dos_exit(int status) { current_machine().halt(status); }

}  // namespace platform
