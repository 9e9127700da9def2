// The program's run-time state: plain records with one writer each, gathered
// in one place so that a test (or a fresh start) can reset them.
#pragma once

#include <cstdint>

#include "platform/shared/far_ptr.h"

namespace korvantise {

// The off-screen bitmap, the CGA profiles' drawing surface: 200 rows of 60
// bytes, the part of a CGA screen row right of the labels.
inline constexpr int16_t kOffscreenRowBytes = 60;
inline constexpr int16_t kOffscreenRows = 200;
inline constexpr uint16_t kOffscreenWords = kOffscreenRowBytes / 2 * kOffscreenRows;

// Left to DOS and the C library when start-up takes the arena.  The
// converter's budget reads this and the bitmap's size, so that a model it
// makes fits the arena the program takes.
inline constexpr uint16_t kHeapReserveBytes = 600;

// Written once at start-up.
struct MemoryState {
  uint16_t arena_size = 0;
  uint16_t arena = 0;          // near address of the arena
  uint16_t scratch_floor = 0;  // same address: lowest the scratch stack reaches, start of model_vertices
  uint16_t scratch_top = 0;
  platform::FarPtr offscreen{};  // the off-screen bitmap, kOffscreenWords words
};

using ColorOf = int16_t (*)(int16_t color);
using DrawLine = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page);
using PresentPage = void (*)(int16_t page);

// Written by set_profile at the start of every viewing run.
struct DisplayProfile {
  int16_t aspect_num = 0;
  int16_t aspect_den = 0;
  int16_t persp_dist = 0;
  double view_width = 0.0;
  int16_t screen_height = 0;
  int16_t center_x = 0;
  int16_t center_y = 0;
  DrawLine draw_line = nullptr;
  ColorOf color_of = nullptr;
  PresentPage present_page = nullptr;
};

// Written by the main cycle before each viewing run.
struct RunFlags {
  int16_t single_page = 0;
  int16_t bios_text = 0;
};

// Written by load_model.
struct ModelState {
  int16_t vertex_count = 0;
  int16_t stroke_count = 0;
  uint16_t screen_points = 0;  // near addresses in the arena
  uint16_t stroke_list = 0;
  float bbox_center[3] = {0, 0, 0};
  float half_extent[3] = {0, 0, 0};
  float model_scale = 0;
};

// Written by the viewing loop.
struct ViewState {
  double longitude = 0;
  double latitude = 0;
  double lon_step = 0;
  double lat_step = 0;
  double sin_lon = 0;
  double cos_lon = 0;
  double sin_lat = 0;
  double cos_lat = 0;
  int16_t view_matrix[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int16_t draw_page = 0;
  int16_t mouse_dx = 0;
  int16_t mouse_dy = 0;
  int16_t mouse_buttons = 0;
};

struct ProgramState {
  MemoryState memory;
  DisplayProfile profile;
  RunFlags flags;
  ModelState model;
  ViewState view;
  // Arena accesses refused by the bounds checks of the model data (model/arena.h).
  uint32_t arena_faults = 0;
};

extern ProgramState program;

// Every variable back to zero, as when the program starts.
void reset_program_state();

// Display memory of EGA/VGA page 0 and 1, then of Hercules page 0 and 1.
inline constexpr uint16_t video_segments[4] = {0xA000, 0xA800, 0xB000, 0xB800};
// Where each adapter's two pages start in video_segments: page p of the
// EGA/VGA is video_segments[kEgaPageSegments + p].
inline constexpr int kEgaPageSegments = 0;
inline constexpr int kHercPageSegments = 2;

}  // namespace korvantise
