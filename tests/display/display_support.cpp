#include "display/display_support.h"

#include <algorithm>
#include <cstdlib>

#include "app/state.h"
#include "display/raster.h"
#include "platform/color_card.h"
#include "platform/dos_memory.h"
#include "platform/hercules.h"
#include "platform/memory.h"
#include "platform/pc.h"

namespace display_testing {

namespace {

constexpr int kStride = 60;
constexpr uint32_t kBitmapBytes = 12'000;

uint32_t bitmap_base() {
  const platform::FarPtr& bitmap = korvantise::program.memory.offscreen;
  return platform::linear_address(bitmap.segment, bitmap.offset);
}

uint32_t herc_offset(int x, int y, int page) {
  return static_cast<uint32_t>(page * 0x8000 + 0x2000 * (y % 4) + 90 * (y / 4) + x / 8);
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

DisplayPc::DisplayPc(platform::MachineConfig config) : FreshPc(config) {
  korvantise::program.memory.offscreen = platform::far_calloc(6000, 2);
}

PixelSet walk_pixels(int x1, int y1, int x2, int y2) {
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
    int64_t m = major == 0 ? 0 : (2 * minor * i + major) / (2 * major);
    if (x_major) pixels.insert({static_cast<int>(x1 + i), static_cast<int>(y1 + y_step * m)});
    else pixels.insert({static_cast<int>(x1 + m), static_cast<int>(y1 + y_step * i)});
  }
  return pixels;
}

PixelSet inside(const PixelSet& pixels, SurfaceSize size) {
  PixelSet kept;
  for (const Point& p : pixels)
    if (p.first >= 0 && p.first < size.width && p.second >= 0 && p.second < size.height) kept.insert(p);
  return kept;
}

void draw_on(Surface surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int page) {
  const platform::FarPtr& bitmap = korvantise::program.memory.offscreen;
  switch (surface) {
    case Surface::ega: korvantise::ega_line(x1, y1, x2, y2, color, page == 0 ? 0xA000 : 0xA800); break;
    case Surface::cga2: korvantise::cga2_line(x1, y1, x2, y2, bitmap, kStride); break;
    case Surface::cga4: korvantise::cga4_line(x1, y1, x2, y2, color, bitmap, kStride); break;
    case Surface::herc:
      herc_graphics_on();
      korvantise::herc_line(x1, y1, x2, y2, page == 0 ? 0xB000 : 0xB800);
      break;
  }
}

uint8_t herc_byte(platform::Machine& machine, uint32_t offset) { return machine.hercules().memory()[offset]; }

int pixel_at(platform::Machine& machine, Surface surface, int x, int y, int page) {
  switch (surface) {
    case Surface::ega: {
      uint16_t offset = static_cast<uint16_t>(page * 0x8000 + 80 * y + x / 8);
      int color = 0;
      for (int p = 0; p < 4; ++p) color |= ((machine.color_card().plane_byte(p, offset) >> (7 - x % 8)) & 1) << p;
      return color;
    }
    case Surface::cga2: return (machine.memory().ram()[bitmap_base() + kStride * y + x / 8] >> (7 - x % 8)) & 1;
    case Surface::cga4: return (machine.memory().ram()[bitmap_base() + kStride * y + x / 4] >> (6 - 2 * (x % 4))) & 3;
    case Surface::herc: return (herc_byte(machine, herc_offset(x, y, page)) >> (7 - x % 8)) & 1;
  }
  return 0;
}

PixelSet lit_pixels(platform::Machine& machine, Surface surface, int page) {
  PixelSet lit;
  SurfaceSize size = size_of(surface);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      if (pixel_at(machine, surface, x, y, page) != 0) lit.insert({x, y});
  return lit;
}

std::vector<uint8_t> memory_outside(platform::Machine& machine, Surface surface, int page) {
  std::vector<uint8_t> bytes;
  bytes.reserve(platform::kRamBytes + 6 * 0x10000);
  const uint8_t* ram = machine.memory().ram();
  bool bitmap_surface = surface == Surface::cga2 || surface == Surface::cga4;
  uint32_t bitmap = bitmap_surface ? bitmap_base() : platform::kRamBytes;
  uint32_t bitmap_end = bitmap_surface ? bitmap + kBitmapBytes : platform::kRamBytes;
  bytes.insert(bytes.end(), ram, ram + bitmap);
  bytes.insert(bytes.end(), ram + bitmap_end, ram + platform::kRamBytes);
  uint32_t page_start = static_cast<uint32_t>(page) * 0x8000;
  for (uint32_t offset = 0; offset < 0x10000; ++offset) {
    bool on_page = offset >= page_start && offset < page_start + 0x8000;
    bool ega_surface = surface == Surface::ega && on_page && offset - page_start < 28'000;
    for (int p = 0; p < 4 && !ega_surface; ++p)
      bytes.push_back(machine.color_card().plane_byte(p, static_cast<uint16_t>(offset)));
    bool herc_surface = surface == Surface::herc && on_page && (offset - page_start) % 0x2000 < 7830;
    if (!herc_surface) bytes.push_back(herc_byte(machine, offset));
  }
  const uint8_t* text = machine.color_card().text_memory();
  bytes.insert(bytes.end(), text, text + platform::ColorCard::kTextBytes);
  return bytes;
}

}  // namespace display_testing
