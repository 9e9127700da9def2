#include "convert/core/budget.h"

#include <algorithm>

#include "core/state.h"
#include "platform/machine/config.h"
#include "platform/machine/dos_state.h"

namespace convert {

namespace {

// Start-up leaves the program's heap reserve free below the arena.
constexpr uint32_t kHeapReserveBytes = korvantise::kHeapReserveBytes;
// The off-screen bitmap, which start-up takes from the far heap; without it
// the viewer stops.
constexpr uint64_t kOffscreenFarBytes = platform::DosMemory::far_block_bytes(uint64_t{korvantise::kOffscreenWords} * 2);

}  // namespace

std::optional<uint32_t> arena_for_memory(uint32_t dos_free_bytes) {
  using platform::DosMemory;
  const uint32_t total = std::min(dos_free_bytes, platform::kMaxDosFreeBytes);
  const uint32_t segment = std::min(total, DosMemory::kSegmentBytes);
  const uint32_t fixed = uint32_t{DosMemory::kStaticDataBytes} + DosMemory::kStackBytes;
  const uint32_t near_free = segment > fixed ? segment - fixed : 0;
  const uint32_t far_free = total > DosMemory::kSegmentBytes ? total - DosMemory::kSegmentBytes : 0;
  if (near_free <= kHeapReserveBytes || far_free < kOffscreenFarBytes) return std::nullopt;
  return near_free - kHeapReserveBytes;
}

uint32_t default_arena_bytes() { return *arena_for_memory(platform::kDefaultDosFreeBytes); }

uint64_t model_bytes(uint64_t vertices, uint64_t strokes) {
  return std::max(12 * vertices, 10 * vertices + 4 * strokes + 4);
}

}  // namespace convert
