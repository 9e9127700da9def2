// The Hercules graphics card: mode control 3B8h, configuration 3BFh, a 6845
// CRTC at 3B4h/3B5h, the status port 3BAh, and 64 KB of display memory at
// B000h (the upper half at B800h only while the configuration enables it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine/config.h"
#include "platform/machine/image.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/signals.h"
#include "platform/shared/video_memory.h"

namespace platform {

class HerculesCard final : public MemoryWindow, public PortDevice {
 public:
  // 6845 register numbers that shape the raster.
  static constexpr uint8_t kHorizontalDisplayed = 1;
  static constexpr uint8_t kVerticalDisplayed = 6;
  static constexpr uint8_t kMaximumScanLine = 9;

  // Called whenever a write to mode control or configuration may have
  // changed whether this card answers at B800h, so that whoever maps the
  // machine's memory moves that window (a real card remaps it itself).
  using UpperPageMoved = std::function<void()>;

  // Registers its ports on `ports`; tells `signals` when the picture may
  // have changed.  `fast_writes` as MachineConfig::fast_video_writes.
  HerculesCard(PortBus& ports, MachineSignals& signals, UpperPageMoved upper_page_moved, bool fast_writes = true);

  // True while mode control selects graphics with the display on: the
  // picture a person sees is then this card's.
  bool shows_graphics() const;
  // True while this card answers at B800h (the second page is enabled and
  // the card is in graphics mode); otherwise the colour card does.
  bool owns_upper_page() const;

  uint8_t mode_control() const { return mode_control_; }
  uint8_t configuration() const { return configuration_; }
  uint8_t crtc_register(int index) const { return crtc_[static_cast<size_t>(index) % kCrtcRegisters]; }
  const uint8_t* memory() const { return memory_.data(); }
  uint8_t* memory() { return memory_.data(); }

  // The graphics raster the CRTC describes: 16 pixels a character position,
  // (maximum scan line + 1) scan lines a character row.  The size of the
  // picture comes from these registers alone, as the program programs them.
  int raster_width() const;
  int raster_height() const;

  // The graphics picture of the page mode control shows, lit pixels in the tint.
  Image scanout(MonoTint tint) const;
  // The colour of a lit pixel on a monitor of that tint (dark ones are black).
  static Rgb lit_color(MonoTint tint);

  uint8_t read(uint32_t address) override;
  void write(uint32_t address, uint8_t value) override;
  void write16(uint32_t address, uint16_t value) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  static constexpr size_t kCrtcRegisters = 18;

  void write_mode_control(uint8_t value);

  MachineSignals& signals_;
  UpperPageMoved upper_page_moved_;
  bool fast_writes_ = true;
  std::vector<uint8_t> memory_;
  uint8_t mode_control_ = 0;
  uint8_t configuration_ = 0;
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, kCrtcRegisters> crtc_{};
  uint8_t status_reads_ = 0;
};

}  // namespace platform
