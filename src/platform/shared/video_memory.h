// How the EGA, CGA and Hercules cards lay out their graphics memory: facts
// of the hardware that the program's drawing routines and the emulated cards
// both rely on.
#pragma once

#include <cstdint>

namespace platform {

// EGA mode 10h: 640 x 350, one bit a pixel in each of the four planes, the
// rows 80 bytes apart.
inline constexpr int16_t kEgaWidth = 640;
inline constexpr int16_t kEgaHeight = 350;
inline constexpr uint16_t kEgaLineBytes = 80;

// CGA graphics modes: scan lines of 80 bytes, the even ones from B800:0000h,
// the odd ones from B800:2000h.
inline constexpr uint16_t kCgaSegment = 0xB800;
inline constexpr uint16_t kCgaLineBytes = 80;
inline constexpr uint16_t kCgaOddBank = 0x2000;

// Offset from B800:0000h of the first byte of scan line y.
constexpr uint16_t cga_line_start(int y) {
  return static_cast<uint16_t>((y & 1) * kCgaOddBank + (y >> 1) * kCgaLineBytes);
}

// Hercules graphics: each 32 KB page is four banks of 8 KB, and scan line y
// is line y div 4 of bank y mod 4, 90 bytes (720 pixels) long.
inline constexpr uint16_t kHercBankBytes = 0x2000;
inline constexpr uint16_t kHercPageBytes = 4 * kHercBankBytes;
inline constexpr uint16_t kHercLineBytes = 90;
inline constexpr int16_t kHercWidth = 720;
inline constexpr int16_t kHercHeight = 348;

// Offset in its page of the first byte of scan line y.
constexpr uint16_t herc_line_start(int y) {
  return static_cast<uint16_t>(kHercBankBytes * (y % 4) + kHercLineBytes * (y / 4));
}

// The same place one scan line down: in the next bank, or, from the last
// bank, in bank 0 one line further on (2000h, then 805Ah past the page).
constexpr uint16_t herc_line_down(uint16_t address) {
  address = static_cast<uint16_t>(address + kHercBankBytes);
  if (address & kHercPageBytes) address = static_cast<uint16_t>(address - kHercPageBytes + kHercLineBytes);
  return address;
}

// The same place one scan line up: in the bank before, or, from bank 0, in
// the last bank one line back (2000h down, then 7FA6h on).
constexpr uint16_t herc_line_up(uint16_t address) {
  const bool in_bank_0 = address < kHercBankBytes;
  address = static_cast<uint16_t>(address - kHercBankBytes);
  if (in_bank_0) address = static_cast<uint16_t>(address + kHercPageBytes - kHercLineBytes);
  return address;
}

}  // namespace platform
