/*
 * Serves bytes from the card's 64 KB display memory. It reports neither graphics nor the upper
 * page, scans out a 720 x 348 image, reads FFh from its ports and ignores port writes.
 */
#include "platform/hercules.h"

namespace platform {

HerculesCard::HerculesCard(Machine& machine) : machine_(machine), memory_(kMemoryBytes, 0) {}

bool HerculesCard::shows_graphics() const { return false; }
bool HerculesCard::owns_upper_page() const { return false; }
Image HerculesCard::scanout(MonoTint) const { return Image(720, 348); }

// The offset is masked to 16 bits, so B8000h reaches offset 8000h of the same memory.
uint8_t HerculesCard::read(uint32_t address) { return memory_[(address - kMemoryBase) & 0xFFFF]; }
void HerculesCard::write(uint32_t address, uint8_t value) { memory_[(address - kMemoryBase) & 0xFFFF] = value; }
uint8_t HerculesCard::in(uint16_t) { return 0xFF; }
void HerculesCard::out(uint16_t, uint8_t) {}

}  // namespace platform
