// Helpers for the loader and viewer tests: the four display profiles with
// recording draw and present routines, and an arena in the data segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/dos/dos_memory.h"

namespace model_testing {

struct LineCall {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, color = 0, page = 0;
  friend bool operator==(const LineCall&, const LineCall&) = default;
};

inline std::vector<LineCall> g_lines;
inline std::vector<int16_t> g_presents;

inline void record_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page) {
  g_lines.push_back(LineCall{x1, y1, x2, y2, color, page});
}
inline void record_present(int16_t page) { g_presents.push_back(page); }

// The colour maps of the four profiles.
inline int16_t ega_color(int16_t n) { return static_cast<int16_t>(n & 15); }
inline int16_t cga4_color(int16_t n) { return static_cast<int16_t>((n | (n >> 2)) & 3); }
inline int16_t plain_color(int16_t n) { return n; }

enum Profile : int16_t { kEga = 1, kCgaHigh = 2, kCgaLow = 3, kHercules = 4 };

// The profile table for 1 EGA/VGA, 2 CGA high, 3 CGA low, 4 Hercules, with
// the run flags the main cycle derives, and recording routines.
inline void use_profile(int16_t id) {
  struct Row {
    int16_t screen_height;
    double view_width;
    int16_t center_x, aspect_num, aspect_den;
    korvantise::ColorOf color_of;
  };
  static const Row kRows[5] = {{},
                               {350, 480.0, 400, 5, 7, ega_color},
                               {200, 480.0, 240, 5, 12, plain_color},
                               {200, 240.0, 120, 5, 6, cga4_color},
                               {348, 525.0, 450, 29, 45, plain_color}};
  const Row& row = kRows[id];
  korvantise::DisplayProfile& p = korvantise::program.profile;
  p.screen_height = row.screen_height;
  p.view_width = row.view_width;
  p.persp_dist = static_cast<int16_t>(3.0 * row.view_width);
  p.center_x = row.center_x;
  p.center_y = static_cast<int16_t>(row.screen_height / 2);
  p.aspect_num = row.aspect_num;
  p.aspect_den = row.aspect_den;
  p.color_of = row.color_of;
  p.draw_line = record_line;
  p.present_page = record_present;
  korvantise::program.flags.single_page = (id == kCgaHigh || id == kCgaLow) ? 1 : 0;
  korvantise::program.flags.bios_text = id == kHercules ? 0 : 1;
  g_lines.clear();
  g_presents.clear();
}

// An arena of `size` bytes from the near heap, as start-up takes it.
inline void make_arena(uint16_t size) {
  korvantise::MemoryState& m = korvantise::program.memory;
  m.arena = m.scratch_floor = platform::near_malloc(size);
  m.arena_size = size;
  m.scratch_top = static_cast<uint16_t>((m.scratch_floor + size) & ~1u);
}

}  // namespace model_testing
