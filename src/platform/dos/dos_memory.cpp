/*
 * Each call forwards to the memory manager of the current machine's DOS state, so results follow
 * whichever machine is current at the call.
 */
#include "platform/dos/dos_memory.h"

#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"

namespace platform {

uint16_t heap_free_bytes() { return current_machine().dos().memory().heap_free(); }
uint16_t near_malloc(uint16_t bytes) { return current_machine().dos().memory().near_malloc(bytes); }
FarPtr far_calloc(uint32_t count, uint32_t size) { return current_machine().dos().memory().far_calloc(count, size); }

}  // namespace platform
