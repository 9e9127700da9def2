// The colour card: a VGA that runs the 80 x 25 colour text mode (03h), the
// CGA graphics modes 04h and 06h from its memory at B800h, and the EGA
// 640 x 350 16-colour mode 10h from four bit planes behind A000h, with the
// graphics controller (3CEh/3CFh), sequencer (3C4h/3C5h) and CRTC start
// address (3D4h/3D5h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/image.h"
#include "platform/memory.h"
#include "platform/ports.h"

namespace platform {

class Machine;

struct TextCell {
  int column = 0;  // 0-based
  int row = 0;
};

class ColorCard : public MemoryWindow, public PortDevice {
 public:
  static constexpr uint32_t kTextBase = 0xB8000;
  static constexpr uint32_t kTextBytes = 0x8000;  // 32 KB at B800h
  static constexpr uint32_t kPlaneBase = 0xA0000;
  static constexpr uint32_t kPlaneBytes = 0x10000;

  explicit ColorCard(Machine& machine);

  // Called by the video BIOS mode set: clears memory, loads the mode's
  // register defaults.
  void set_mode(uint8_t mode);
  uint8_t mode() const { return mode_; }
  bool text_mode() const { return mode_ == 0x03; }

  // B800h memory (text and CGA modes) as the card holds it.
  uint8_t* text_memory() { return text_memory_.data(); }
  const uint8_t* text_memory() const { return text_memory_.data(); }

  // The picture at the mode's own resolution; in text mode the cell under
  // the mouse pointer is drawn inverted when `pointer` is given.
  Image scanout(std::optional<TextCell> pointer) const;

  uint8_t read(uint32_t address) override;
  void write(uint32_t address, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  Machine& machine_;
  uint8_t mode_ = 0x03;
  std::vector<uint8_t> text_memory_;
};

}  // namespace platform
