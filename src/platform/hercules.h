// The Hercules graphics card: mode control 3B8h, configuration 3BFh, a 6845
// CRTC at 3B4h/3B5h, and 64 KB of display memory at B000h (the upper half at
// B800h only while the configuration enables it).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace platform {

class HerculesCard : public MemoryWindow, public PortDevice {
 public:
  static constexpr uint32_t kMemoryBase = 0xB0000;
  static constexpr uint32_t kMemoryBytes = 0x10000;

  explicit HerculesCard(Machine& machine);

  // True while mode control selects graphics with the display on: the
  // picture a person sees is then this card's.
  bool shows_graphics() const;
  // True while this card answers at B800h (the second page is enabled and
  // the card is in graphics mode); otherwise the colour card does.
  bool owns_upper_page() const;

  Image scanout(MonoTint tint) const;

  uint8_t read(uint32_t address) override;
  void write(uint32_t address, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  Machine& machine_;
  std::vector<uint8_t> memory_;
};

}  // namespace platform
