// The scratch stack: short-lived buffers of the text-mode interface, taken
// from the top of the arena and given back in reverse order.  Blocks are near
// addresses in the program's data segment.
#pragma once

#include <cstdint>

namespace korvantise {

// A block of at least `bytes` bytes, or 0 when the stack has no room.  The
// reservation is a size word plus `bytes` rounded up to an even count.
uint16_t scratch_alloc(uint16_t bytes);

// Gives back the most recent block still held; any other block ends the
// program with "error freeing storage".
void scratch_free(uint16_t block);

}  // namespace korvantise
