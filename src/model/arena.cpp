/*
 * ArenaView takes the arena's bounds from program.memory once, when it is built. Every read or
 * write goes through holds, which refuses any access not wholly inside them and counts it.
 */
#include "model/arena.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "platform/dos/pc.h"

namespace korvantise {

namespace {
constexpr uint32_t kSegmentBytes = 0x10000;
}  // namespace

ArenaView::ArenaView()
    : segment_(platform::data_segment()),
      first_(program.memory.arena),
      end_(std::min<uint32_t>(uint32_t{program.memory.arena} + program.memory.arena_size, kSegmentBytes)) {}

bool ArenaView::holds(uint16_t address, uint32_t bytes) const {
  // The sum is taken in 32 bits, so FFFFh plus 2 gives 10001h and fails instead of wrapping to 1.
  if (address >= first_ && uint32_t{address} + bytes <= end_) return true;
  ++program.arena_faults;
  return false;
}

int16_t ArenaView::read16(uint16_t address) const {
  if (!holds(address, 2)) return 0;
  return static_cast<int16_t>(segment_[address] | (segment_[address + 1] << 8));
}

void ArenaView::write16(uint16_t address, int16_t value) {
  if (!holds(address, 2)) return;
  uint16_t bits = static_cast<uint16_t>(value);
  segment_[address] = static_cast<uint8_t>(bits);
  segment_[address + 1] = static_cast<uint8_t>(bits >> 8);
}

float ArenaView::read_float(uint16_t address) const {
  float value = 0.0f;
  // memcpy copies the four bytes at any alignment; a refused read leaves the value at 0.0.
  if (holds(address, 4)) std::memcpy(&value, segment_ + address, sizeof value);
  return value;
}

void ArenaView::write_float(uint16_t address, float value) {
  if (holds(address, 4)) std::memcpy(segment_ + address, &value, sizeof value);
}

}  // namespace korvantise
