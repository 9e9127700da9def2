// The program's memory calls: near blocks in its data segment, zero-filled
// far blocks from DOS, and what the near heap has left.
#pragma once

#include <cstdint>

#include "platform/shared/far_ptr.h"

namespace platform {

uint16_t heap_free_bytes();
uint16_t near_malloc(uint16_t bytes);
FarPtr far_calloc(uint32_t count, uint32_t size);

}  // namespace platform
