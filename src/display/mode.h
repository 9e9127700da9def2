// Switching the adapter between its graphics mode and 80 x 25 text: the
// EGA/VGA and CGA modes through the video BIOS, the Hercules card directly
// through its mode control, configuration and 6845 CRTC ports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/shared/video_memory.h"

namespace korvantise {

using CrtcTable = std::array<uint8_t, 12>;  // 6845 registers 0 to 11

// 720 x 348: 45 character positions of 16 pixels, 87 rows of 4 scan lines;
// the registers that size the picture (R1, R6, R9) are named with the
// card's memory layout, which the picture's size is made from.
inline constexpr CrtcTable herc_graphics_crtc = {
    0x35, platform::kHercGraphicsPositions, 0x2E, 0x07, 0x5B, 0x02,
    platform::kHercGraphicsRows, 0x57, 0x02, platform::kHercGraphicsRowLines - 1, 0x00, 0x00};
// 80 x 25 text of 14 scan lines, the cursor on lines 11 and 12.
inline constexpr CrtcTable herc_text_crtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                             0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

// One adapter's way into its graphics mode (display memory cleared, page 0
// shown) or back to 80 x 25 text.
using ModeSwitch = void (*)();
void ega_enter();   // 640 x 350, 16 colours
void cga2_enter();  // 640 x 200, 2 colours
void cga4_enter();  // 320 x 200, 4 colours
void herc_enter();  // 720 x 348, 2 colours
void bios_leave();  // the colour text mode, whatever mode was set before
void herc_leave();

void herc_mode(int16_t graphics);
void herc_graphics();
void herc_text();
// Display off, the CRTC loaded, `word_count` copies of `fill` from
// B000:0000, display on.
void herc_program(uint8_t mode_control, const CrtcTable& table, uint16_t fill, uint16_t word_count);
void herc_show_page(int16_t page);

}  // namespace korvantise
