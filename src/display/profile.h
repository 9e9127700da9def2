// The display profiles: one row per adapter holding everything that differs
// between them (the numbers that size, centre and stretch the picture, the
// routines that map a colour, draw a line and present a page, the two run
// flags, and how the graphics mode is entered and left).  The rest of the
// program reads the row of the chosen adapter instead of testing its number.
#pragma once

#include <cstdint>

#include "core/adapter.h"
#include "core/state.h"
#include "display/mode.h"

namespace korvantise {

struct AdapterRow {
  Adapter adapter = Adapter::ega_vga;
  DisplayProfile profile{};
  RunFlags flags{};
  ModeSwitch enter = nullptr;
  ModeSwitch leave = nullptr;
};

// The row of a profile id, or null when no adapter has that id.
const AdapterRow* adapter_row(int16_t profile_id);

// Fills program.profile for profile 1 EGA/VGA, 2 CGA high resolution,
// 3 CGA low resolution or 4 Hercules.
void set_profile(int16_t profile_id);
// The run flags of the profile's adapter.
RunFlags run_flags(int16_t profile_id);
// Into the adapter's graphics mode with page 0 shown, and back to 80 x 25 text.
void enter_graphics(int16_t profile_id);
void leave_graphics(int16_t profile_id);

// Colour maps, from a model file's colour number to the adapter's colour.
int16_t ega_color(int16_t color);   // the low four bits
int16_t cga4_color(int16_t color);  // bits 0-1 ORed with bits 2-3
int16_t plain_color(int16_t color);

// The line adapters: a stroke on a page, handed to the profile's rasteriser.
void ega_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page);
void cga2_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page);
void cga4_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page);
void herc_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page);

}  // namespace korvantise
