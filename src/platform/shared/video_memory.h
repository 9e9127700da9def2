// Where the PC keeps display memory and how the EGA, CGA and Hercules cards
// lay out their graphics memory, with the Hercules card's ports: facts of
// the hardware that the program's drawing routines and the emulated cards
// both rely on.
#pragma once

#include <cstdint>

namespace platform {

// The address map above conventional memory, which ends where the EGA
// planes' 64 KB window begins.  The Hercules card's 64 KB start at B0000h;
// the colour card's text and CGA memory, 32 KB, at B8000h (the Hercules
// card's second page when it claims that window).
inline constexpr uint32_t kPlaneWindowBase = 0xA0000;
inline constexpr uint32_t kConventionalMemoryBytes = kPlaneWindowBase;
inline constexpr uint32_t kPlaneWindowBytes = 0x10000;
inline constexpr uint32_t kHercMemoryBase = 0xB0000;
inline constexpr uint32_t kHercMemoryBytes = 0x10000;
inline constexpr uint32_t kColorTextBase = 0xB8000;
inline constexpr uint32_t kColorTextBytes = 0x8000;

// The real-mode segment whose offset 0 is `linear`.
constexpr uint16_t segment_of(uint32_t linear) { return static_cast<uint16_t>(linear >> 4); }

inline constexpr uint16_t kEgaSegment = segment_of(kPlaneWindowBase);
inline constexpr uint16_t kHercSegment = segment_of(kHercMemoryBase);

// EGA mode 10h: 640 x 350, one bit a pixel in each of the four planes, the
// rows 80 bytes apart.
inline constexpr int16_t kEgaWidth = 640;
inline constexpr int16_t kEgaHeight = 350;
inline constexpr uint16_t kEgaLineBytes = 80;

// CGA graphics modes: scan lines of 80 bytes, the even ones from B800:0000h,
// the odd ones from B800:2000h.
inline constexpr uint16_t kCgaSegment = segment_of(kColorTextBase);
inline constexpr uint16_t kCgaLineBytes = 80;
inline constexpr uint16_t kCgaOddBank = 0x2000;

// Offset from B800:0000h of the first byte of scan line y.
constexpr uint16_t cga_line_start(int y) {
  return static_cast<uint16_t>((y & 1) * kCgaOddBank + (y >> 1) * kCgaLineBytes);
}

// Hercules graphics: in graphics mode a 6845 character position is two
// bytes, 16 pixels, and the low two bits of the row's scan line pick one of
// four 8 KB banks of the 32 KB page.  Graphics as programs program the CRTC
// for it: 45 positions (R1), 87 rows (R6) of 4 scan lines (R9 + 1), so scan
// line y is line y div 4 of bank y mod 4, 90 bytes (720 pixels) long.  The
// picture's size is what those registers make of it.
inline constexpr int kHercPositionBytes = 2;
inline constexpr int kHercPositionPixels = 8 * kHercPositionBytes;
inline constexpr int kHercBanks = 4;
inline constexpr uint8_t kHercGraphicsPositions = 45;
inline constexpr uint8_t kHercGraphicsRows = 87;
inline constexpr uint8_t kHercGraphicsRowLines = kHercBanks;
inline constexpr uint16_t kHercBankBytes = 0x2000;
inline constexpr uint16_t kHercPageBytes = kHercBanks * kHercBankBytes;
inline constexpr uint16_t kHercLineBytes = kHercGraphicsPositions * kHercPositionBytes;
inline constexpr int16_t kHercWidth = kHercGraphicsPositions * kHercPositionPixels;
inline constexpr int16_t kHercHeight = kHercGraphicsRows * kHercGraphicsRowLines;

// The Hercules card's ports: 6845 CRTC index and data, mode control,
// status and the configuration switch.
inline constexpr uint16_t kHercCrtcIndex = 0x3B4;
inline constexpr uint16_t kHercCrtcData = 0x3B5;
inline constexpr uint16_t kHercModeControl = 0x3B8;
inline constexpr uint16_t kHercStatus = 0x3BA;
inline constexpr uint16_t kHercConfiguration = 0x3BF;
// Mode control bits.
inline constexpr uint8_t kHercGraphicsBit = 0x02;
inline constexpr uint8_t kHercDisplayOnBit = 0x08;
inline constexpr uint8_t kHercBlinkBit = 0x20;
inline constexpr uint8_t kHercPageOneBit = 0x80;
// Configuration bits: graphics allowed, the second page mapped at B800h.
inline constexpr uint8_t kHercAllowGraphicsBit = 0x01;
inline constexpr uint8_t kHercUpperPageBit = 0x02;

// Offset in its page of the first byte of scan line y.
constexpr uint16_t herc_line_start(int y) {
  return static_cast<uint16_t>(kHercBankBytes * (y % kHercBanks) + kHercLineBytes * (y / kHercBanks));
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
