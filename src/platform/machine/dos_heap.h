// DOS's memory manager inside the machine: a 64 KB data segment holding the
// program's static data, the near heap and the stack, and a far heap in the
// DOS memory left beyond it.
#pragma once

#include <cstdint>

#include "platform/shared/far_ptr.h"

namespace platform {

class Machine;

class DosMemory {
 public:
  // The program's own static data and stack in its data segment; the near
  // heap lies between them.
  static constexpr uint16_t kStaticDataBytes = 4'440;
  static constexpr uint16_t kStackBytes = 4'096;
  static constexpr uint32_t kSegmentBytes = 0x10000;
  // The far heap starts right after the data segment.
  static constexpr uint16_t kFarHeapSegment = kDataSegment + 0x1000;

  explicit DosMemory(Machine& machine);

  // Free memory left to the near heap.
  uint16_t heap_free() const { return near_free_; }
  // A near block, or 0 when it does not fit.
  uint16_t near_malloc(uint16_t bytes);
  // A zero-filled far block, or a null pointer when DOS has no room.
  FarPtr far_calloc(uint32_t count, uint32_t size);

 private:
  Machine& machine_;
  uint16_t near_next_ = kStaticDataBytes;
  uint16_t near_free_ = 0;
  uint32_t far_free_ = 0;
  uint16_t far_next_segment_ = kFarHeapSegment;
};

}  // namespace platform
