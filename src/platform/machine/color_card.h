// The colour card: a VGA that runs the 80 x 25 colour text mode (03h), the
// CGA graphics modes 04h and 06h from its memory at B800h, and the EGA
// 640 x 350 16-colour mode 10h from four bit planes behind A000h, with the
// graphics controller (3CEh/3CFh), sequencer (3C4h/3C5h), CRTC start
// address (3D4h/3D5h) and the CGA colour select register (3D9h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/ega_planes.h"
#include "platform/machine/image.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/signals.h"
#include "platform/machine/text_scanout.h"
#include "platform/shared/video_modes.h"

namespace platform {

class ColorCard final : public MemoryWindow, public PortDevice {
 public:
  static constexpr uint16_t kSequencerIndex = 0x3C4;
  static constexpr uint16_t kSequencerData = 0x3C5;
  static constexpr uint16_t kGraphicsIndex = 0x3CE;
  static constexpr uint16_t kGraphicsData = 0x3CF;
  static constexpr uint16_t kCrtcIndex = 0x3D4;
  static constexpr uint16_t kCrtcData = 0x3D5;
  static constexpr uint16_t kColorSelect = 0x3D9;

  // The CRTC's start address registers, which page the display.
  static constexpr uint8_t kStartAddressHigh = 0x0C;
  static constexpr uint8_t kStartAddressLow = 0x0D;

  // Registers its ports on `ports`; tells `signals` when the picture may
  // have changed.  `fast_writes` as MachineConfig::fast_video_writes.
  ColorCard(PortBus& ports, MachineSignals& signals, bool fast_writes = true);

  // Called by the video BIOS mode set with a mode of its table (03h, 04h,
  // 06h or 10h): clears display memory and loads the mode's register
  // defaults.
  void set_mode(uint8_t mode);
  uint8_t mode() const { return mode_->number; }
  bool text_mode() const { return mode_->kind == ModeKind::text; }

  // The planes behind A000h, which the memory bus reaches directly.
  EgaPlanes& planes() { return planes_; }
  const EgaPlanes& planes() const { return planes_; }

  // B800h memory (text and CGA modes) as the card holds it.
  uint8_t* text_memory() { return text_memory_.data(); }
  const uint8_t* text_memory() const { return text_memory_.data(); }

  // Observers for tests and the scan-out.
  uint8_t plane_byte(int plane, uint16_t offset) const;
  uint32_t planes_at(uint16_t offset) const { return planes_.at(offset); }  // plane p in byte p
  uint32_t latches() const { return planes_.latches(); }
  const GraphicsController& graphics() const { return graphics_; }
  const Sequencer& sequencer() const { return sequencer_; }
  uint16_t start_address() const;
  uint8_t color_select() const { return color_select_; }

  // The picture at the mode's own resolution; in text mode the cell under
  // the mouse pointer is drawn inverted when `pointer` is given.
  Image scanout(std::optional<TextCell> pointer) const;
  // Every colour the scan-out of the current mode can hold, and no other:
  // sixteen in text and 640 x 350, the background and three in 320 x 200,
  // black and the foreground in 640 x 200.
  std::vector<Rgb> scanout_colors() const;

  uint8_t read(uint32_t address) override;
  void write(uint32_t address, uint8_t value) override;
  void write16(uint32_t address, uint16_t value) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void out16(uint16_t port, uint16_t value) override;

 private:
  static constexpr int kCrtcRegisters = 0x19;

  Image scan_planes() const;
  Image scan_cga_high() const;
  Image scan_cga_low() const;
  std::array<Rgb, 4> cga_low_colors() const;

  MachineSignals& signals_;
  bool fast_writes_ = true;
  const VideoMode* mode_ = &known_mode(kBootMode);
  std::vector<uint8_t> text_memory_;
  GraphicsController graphics_{};
  Sequencer sequencer_{};
  EgaPlanes planes_;
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, kCrtcRegisters> crtc_{};
  uint8_t color_select_ = 0x30;
};

}  // namespace platform
