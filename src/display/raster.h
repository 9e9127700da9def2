// The four line rasterisers: each sets the pixels of one segment, both end
// points included, on one drawing surface, by OR.  Pixels off the surface
// are left out: exactly those pixels of the segment that lie on the surface
// are set, and nothing outside it is written.
#pragma once

#include <cstdint>

#include "platform/dos/pc.h"

namespace korvantise {

// An EGA/VGA page of 640 x 350 in four planes at `segment` (A000h or A800h),
// through the graphics controller; the colour's low four bits choose planes.
void ega_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, uint16_t segment);

// A bitmap of 200 rows of `stride` bytes at 2 bits a pixel (4 x stride
// pixels a row); colour 0 to 3.
void cga4_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, platform::FarPtr bitmap,
               int16_t stride);

// The same bitmap at 1 bit a pixel (8 x stride pixels a row).
void cga2_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, platform::FarPtr bitmap, int16_t stride);

// A Hercules page of 720 x 348 at `segment` (B000h or B800h), four banks.
void herc_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t segment);

}  // namespace korvantise
