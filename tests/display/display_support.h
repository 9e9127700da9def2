// Helpers for the display tests: a machine with the off-screen bitmap, the
// four drawing surfaces read back as pixels, the pixels a line walk should
// set, and a copy of all memory but one surface's.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace display_testing {

using Point = std::pair<int, int>;  // x, y
using PixelSet = std::set<Point>;

enum class Surface { ega, cga2, cga4, herc };
inline constexpr Surface kSurfaces[] = {Surface::ega, Surface::cga2, Surface::cga4, Surface::herc};

struct SurfaceSize {
  int width = 0;
  int height = 0;
};
const char* name_of(Surface surface);
SurfaceSize size_of(Surface surface);

// A fresh machine and program state with the 12,000-byte bitmap allocated.
struct DisplayPc : testing_support::FreshPc {
  explicit DisplayPc(platform::MachineConfig config = {});
};

// The pixels the walk sets for a segment, unclipped: pixel i at major offset
// i and minor offset floor((2 d i + D) / (2 D)) from the left end; with
// `bounds`, only those on a surface of that size.
PixelSet walk_pixels(int x1, int y1, int x2, int y2, std::optional<SurfaceSize> bounds = std::nullopt);

// The Hercules card in graphics with both pages, as herc_graphics leaves it
// (without clearing its memory).
void herc_graphics_on();

// Draws with the surface's rasteriser: EGA/VGA and Hercules on `page`, the
// bitmaps from program.memory.offscreen with stride 60.
void draw_on(Surface surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int page = 0);

// The pixel's value: the EGA colour number, the 2-bit colour, or 0/1.
int pixel_at(platform::Machine& machine, Surface surface, int x, int y, int page = 0);
PixelSet lit_pixels(platform::Machine& machine, Surface surface, int page = 0);

// Every byte of RAM and display memory, with the surface's own bytes on
// `page` read as 0, to show that drawing wrote nothing else.
std::vector<uint8_t> memory_outside(platform::Machine& machine, Surface surface, int page = 0);

// Hercules page memory as the card holds it, page 0 at 0 and page 1 at 8000h.
uint8_t herc_byte(platform::Machine& machine, uint32_t offset);

}  // namespace display_testing
