#include "ui/scratch.h"

#include "core/fatal.h"
#include "core/state.h"
#include "platform/dos/pc.h"

namespace korvantise {

uint16_t scratch_alloc(uint16_t bytes) {
  MemoryState& memory = program.memory;
  // Counted in 32 bits: a request near 64 KB must not wrap round to a small
  // block, it simply does not fit.
  uint32_t words = (uint32_t{bytes} + 3) / 2;
  uint32_t room = memory.scratch_top >= memory.scratch_floor ? memory.scratch_top - memory.scratch_floor : 0;
  if (2 * words > room) return 0;
  memory.scratch_top = static_cast<uint16_t>(memory.scratch_top - 2 * words);
  platform::near_write16(memory.scratch_top, static_cast<int16_t>(words));
  return static_cast<uint16_t>(memory.scratch_top + 2);
}

void scratch_free(uint16_t block) {
  MemoryState& memory = program.memory;
  if (block != static_cast<uint16_t>(memory.scratch_top + 2)) fatal("error freeing storage");
  uint16_t words = static_cast<uint16_t>(platform::near_read16(memory.scratch_top));
  memory.scratch_top = static_cast<uint16_t>(memory.scratch_top + 2 * words);
}

}  // namespace korvantise
