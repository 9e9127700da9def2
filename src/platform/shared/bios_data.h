// Where the PC's BIOS keeps what the program and the machine both read: the
// video fields of the BIOS data area at 0040h, and the 8 x 8 font of codes
// 0 to 127 in the system ROM at F000:FA6Eh, which the program copies glyphs
// from and the video BIOS draws with.
#pragma once

#include <cstdint>

namespace platform {

// BIOS data area, physical addresses.
inline constexpr uint32_t kBiosModeByte = 0x449;
inline constexpr uint32_t kBiosColumnsWord = 0x44A;
// Eight words, one a page: low byte column, high byte row, both 0-based.
inline constexpr uint32_t kBiosCursorWords = 0x450;
inline constexpr uint32_t kBiosActivePageByte = 0x462;

// The ROM font: 8 bytes a code, the top row first.
inline constexpr uint16_t kRomFontSegment = 0xF000;
inline constexpr uint16_t kRomFontOffset = 0xFA6E;

}  // namespace platform
