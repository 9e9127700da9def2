/*
 * The colour card keeps its 32 KB of B800h memory and its mode number, and hands the text memory
 * to the text scanout to make a picture.
 */
#include "platform/color_card.h"

#include "platform/machine.h"
#include "platform/text_scanout.h"

namespace platform {

ColorCard::ColorCard(Machine& machine) : machine_(machine), text_memory_(kTextBytes, 0) {}

void ColorCard::set_mode(uint8_t mode) { mode_ = mode; }

Image ColorCard::scanout(std::optional<TextCell> pointer) const {
  return render_text_screen(text_memory_.data(), pointer);
}

uint8_t ColorCard::read(uint32_t address) {
  // Addresses outside the B800h window read as FFh.
  if (address >= kTextBase && address < kTextBase + kTextBytes) return text_memory_[address - kTextBase];
  return 0xFF;
}

void ColorCard::write(uint32_t address, uint8_t value) {
  if (address >= kTextBase && address < kTextBase + kTextBytes) {
    text_memory_[address - kTextBase] = value;
    // Each stored byte tells the machine that the picture has changed.
    machine_.touch_picture();
  }
}

uint8_t ColorCard::in(uint16_t) { return 0xFF; }
void ColorCard::out(uint16_t, uint8_t) {}

}  // namespace platform
