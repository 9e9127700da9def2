// The display profiles: per adapter, the numbers that size, centre and
// stretch the picture, and the routines that map a colour, draw a line and
// present a page.
#pragma once

#include <cstdint>

namespace korvantise {

// Fills program.profile for profile 1 EGA/VGA, 2 CGA high resolution,
// 3 CGA low resolution or 4 Hercules.
void set_profile(int16_t profile_id);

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
