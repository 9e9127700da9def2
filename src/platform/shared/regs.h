// The 8086 register block passed to software interrupts.
#pragma once

#include <cstdint>

namespace platform {

// Holds the 16-bit registers handed to software interrupts. The byte accessors split a word into
// its high and low halves: with AX = 0E41h, ah() is 0Eh and al() is 41h. pack joins the two halves
// back into a word, so pack(0Eh, 41h) gives 0E41h.
struct Regs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t es = 0;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  static uint16_t pack(uint8_t high, uint8_t low) { return static_cast<uint16_t>((high << 8) | low); }
};

}  // namespace platform
