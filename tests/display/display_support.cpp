/*
 * Draws on the emulated display surfaces and reads them back for the tests. draw_on hands a
 * segment to the program's rasteriser for one surface, and walk_pixels works out on its own the
 * pixels that segment should set. pixel_at and lit_pixels decode each surface's memory layout, so
 * tests can compare the pixels drawn with the pixels expected. memory_outside copies all other
 * memory so tests can show nothing else was written. The CGA helpers go through
 * program.memory.offscreen, so a DisplayPc must be built first, because its constructor sets that
 * pointer.
 */
#include "display/display_support.h"

#include <algorithm>
#include <cstdlib>

#include "core/state.h"
#include "display/raster.h"
#include "platform/machine/color_card.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/hercules.h"
#include "platform/machine/memory.h"
#include "platform/dos/pc.h"

namespace display_testing {

namespace {

// Bytes per bitmap row: 480 cga2 pixels at 8 per byte, or 240 cga4 pixels at 4 per byte, both give
// 60.
constexpr int kStride = 60;
// 60 bytes times 200 rows, the same size DisplayPc allocates as 6000 times 2.
constexpr uint32_t kBitmapBytes = 12'000;

uint32_t bitmap_base() {
  const platform::FarPtr& bitmap = korvantise::program.memory.offscreen;
  return platform::linear_address(bitmap.segment, bitmap.offset);
}

// Hercules lines are spread over four 0x2000-byte banks by y mod 4, with 90 bytes per group of
// four lines. For example, (16, 5, page 0) gives 0x2000 + 90 + 2 = 8284.
uint32_t herc_offset(int x, int y, int page) {
  return static_cast<uint32_t>(page * 0x8000 + 0x2000 * (y % 4) + 90 * (y / 4) + x / 8);
}

// 80 bytes per 640-pixel row, with page 1 at 0x8000. For example, (17, 3, page 1) gives 32768 +
// 240 + 2 = 33010.
uint16_t ega_offset(int x, int y, int page) { return static_cast<uint16_t>(page * 0x8000 + 80 * y + x / 8); }

// The byte holding pixel (x, y); on EGA/VGA the four planes ORed.
uint8_t surface_byte(platform::Machine& machine, Surface surface, int x, int y, int page) {
  // A zero result means every pixel in the byte is 0, which lit_pixels relies on. The CGA bitmaps
  // ignore page.
  switch (surface) {
    case Surface::ega: {
      uint32_t planes = machine.color_card().planes_at(ega_offset(x, y, page));
      // planes_at packs plane p into byte p, so these shifts OR all four planes into the low byte.
      return static_cast<uint8_t>(planes | planes >> 8 | planes >> 16 | planes >> 24);
    }
    case Surface::cga2: return machine.memory().ram()[bitmap_base() + kStride * y + x / 8];
    case Surface::cga4: return machine.memory().ram()[bitmap_base() + kStride * y + x / 4];
    case Surface::herc: return herc_byte(machine, herc_offset(x, y, page));
  }
  return 0;
}

}  // namespace

void herc_graphics_on() {
  platform::outp(0x3BF, 0x03);
  platform::outp(0x3B8, 0x0A);
}

const char* name_of(Surface surface) {
  switch (surface) {
    case Surface::ega: return "ega";
    case Surface::cga2: return "cga2";
    case Surface::cga4: return "cga4";
    case Surface::herc: return "herc";
  }
  return "";
}

SurfaceSize size_of(Surface surface) {
  switch (surface) {
    case Surface::ega: return {640, 350};
    case Surface::cga2: return {480, 200};
    case Surface::cga4: return {240, 200};
    case Surface::herc: return {720, 348};
  }
  return {};
}

// The bitmap pointer goes into program state, where draw_on and bitmap_base both look for it.
DisplayPc::DisplayPc(platform::MachineConfig config) : FreshPc(config) {
  korvantise::program.memory.offscreen = platform::far_calloc(6000, 2);
}

// The endpoints are swapped so x always rises, and y_step carries the direction of y. For example,
// (0,0) to (4,2) has major 4 and minor 2, and m = (4i + 4) / 8 gives (0,0), (1,1), (2,1), (3,2),
// (4,2).
PixelSet walk_pixels(int x1, int y1, int x2, int y2, std::optional<SurfaceSize> bounds) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int64_t dx = x2 - x1;
  int64_t dy = y2 - y1;
  int y_step = dy < 0 ? -1 : 1;
  dy = std::abs(dy);
  bool x_major = dy <= dx;
  int64_t major = x_major ? dx : dy;
  int64_t minor = x_major ? dy : dx;
  PixelSet pixels;
  for (int64_t i = 0; i <= major; ++i) {
    // A zero-length segment is the single point at its left end. Checking major avoids dividing by
    // zero.
    int64_t m = major == 0 ? 0 : (2 * minor * i + major) / (2 * major);
    int64_t x = x_major ? x1 + i : x1 + m;
    int64_t y = x_major ? y1 + y_step * m : y1 + y_step * i;
    // Clipping drops pixels of the unclipped walk and does not start a new walk at the edge.
    if (!bounds || (x >= 0 && x < bounds->width && y >= 0 && y < bounds->height))
      pixels.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return pixels;
}

void draw_on(Surface surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int page) {
  const platform::FarPtr& bitmap = korvantise::program.memory.offscreen;
  // Every page other than 0 draws on page 1.
  const int page_index = page == 0 ? 0 : 1;
  switch (surface) {
    case Surface::ega:
      korvantise::ega_line(x1, y1, x2, y2, color, korvantise::video_segments[korvantise::kEgaPageSegments + page_index]);
      break;
    case Surface::cga2: korvantise::cga2_line(x1, y1, x2, y2, bitmap, kStride); break;
    case Surface::cga4: korvantise::cga4_line(x1, y1, x2, y2, color, bitmap, kStride); break;
    case Surface::herc:
      herc_graphics_on();
      korvantise::herc_line(x1, y1, x2, y2, korvantise::video_segments[korvantise::kHercPageSegments + page_index]);
      break;
  }
}

uint8_t herc_byte(platform::Machine& machine, uint32_t offset) { return machine.hercules().memory()[offset]; }

int pixel_at(platform::Machine& machine, Surface surface, int x, int y, int page) {
  switch (surface) {
    case Surface::ega: {
      // The shift brings the pixel's bit to bit 0 of plane 0, bit 8 of plane 1, and so on. Plane p
      // then becomes bit p of the colour.
      uint32_t planes = machine.color_card().planes_at(ega_offset(x, y, page)) >> (7 - x % 8);
      return static_cast<int>((planes & 1) | (planes >> 7 & 2) | (planes >> 14 & 4) | (planes >> 21 & 8));
    }
    // Two bits per pixel, with the leftmost pixel in the top bits: x mod 4 = 0 shifts by 6.
    case Surface::cga4: return (surface_byte(machine, surface, x, y, page) >> (6 - 2 * (x % 4))) & 3;
    case Surface::cga2:
    case Surface::herc: return (surface_byte(machine, surface, x, y, page) >> (7 - x % 8)) & 1;
  }
  return 0;
}

// Byte by byte, so the empty bytes that make up most of a surface cost one
// read each.
PixelSet lit_pixels(platform::Machine& machine, Surface surface, int page) {
  PixelSet lit;
  SurfaceSize size = size_of(surface);
  // Every surface width is a multiple of the pixels per byte, so the inner loop never reads past a
  // row.
  int pixels_per_byte = surface == Surface::cga4 ? 4 : 8;
  for (int y = 0; y < size.height; ++y) {
    for (int first = 0; first < size.width; first += pixels_per_byte) {
      if (surface_byte(machine, surface, first, y, page) == 0) continue;
      for (int x = first; x < first + pixels_per_byte; ++x)
        if (pixel_at(machine, surface, x, y, page) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

std::vector<uint8_t> memory_outside(platform::Machine& machine, Surface surface, int page) {
  const uint8_t* ram = machine.memory().ram();
  const uint8_t* text = machine.color_card().text_memory();
  // The layout is RAM, then colour text memory, then the four planes interleaved per offset, then
  // 64 KB of Hercules memory.
  std::vector<uint8_t> bytes(platform::kRamBytes + platform::kColorTextBytes + 5 * 0x10000);
  std::copy_n(ram, platform::kRamBytes, bytes.data());
  // The CGA bitmaps live in ordinary RAM, so those 12,000 bytes are zeroed there whatever the
  // page.
  if (surface == Surface::cga2 || surface == Surface::cga4) std::fill_n(bytes.data() + bitmap_base(), kBitmapBytes, 0);
  std::copy_n(text, platform::kColorTextBytes, bytes.data() + platform::kRamBytes);
  uint8_t* planes = bytes.data() + platform::kRamBytes + platform::kColorTextBytes;
  uint8_t* herc = planes + 4 * 0x10000;
  uint32_t page_start = static_cast<uint32_t>(page) * 0x8000;
  for (uint32_t offset = 0; offset < 0x10000; ++offset) {
    // Below page_start this wraps to a huge value, so on_page has to test both bounds.
    uint32_t in_page = offset - page_start;
    bool on_page = offset >= page_start && in_page < 0x8000;
    uint32_t four = machine.color_card().planes_at(static_cast<uint16_t>(offset));
    // 28,000 bytes is 80 bytes times 350 rows, one EGA page.
    if (surface == Surface::ega && on_page && in_page < 28'000) four = 0;
    for (int p = 0; p < 4; ++p) planes[4 * offset + p] = static_cast<uint8_t>(four >> (8 * p));
    // 348 lines make 87 groups, and 87 times 90 gives 7830 bytes used in each bank.
    bool herc_surface = surface == Surface::herc && on_page && in_page % 0x2000 < 7830;
    herc[offset] = herc_surface ? 0 : herc_byte(machine, offset);
  }
  return bytes;
}

}  // namespace display_testing
