#include "display/profile.h"

#include "core/state.h"
#include "display/present.h"
#include "display/raster.h"

namespace korvantise {

namespace {

constexpr int16_t kBitmapStride = 60;

struct ProfileRow {
  int16_t screen_height = 0;
  double view_width = 0.0;
  int16_t center_x = 0;
  int16_t aspect_num = 0;
  int16_t aspect_den = 1;
  ColorOf color_of = nullptr;
  DrawLine draw_line = nullptr;
  PresentPage present_page = nullptr;
};

// Indexed by profile_id - 1.
constexpr ProfileRow kProfiles[4] = {
    {350, 480.0, 400, 5, 7, ega_color, ega_draw_line, ega_present},
    {200, 480.0, 240, 5, 12, plain_color, cga2_draw_line, cga_present},
    {200, 240.0, 120, 5, 6, cga4_color, cga4_draw_line, cga_present},
    {348, 525.0, 450, 29, 45, plain_color, herc_draw_line, herc_present},
};

}  // namespace

void set_profile(int16_t profile_id) {
  if (profile_id < 1 || profile_id > 4) return;
  const ProfileRow& row = kProfiles[profile_id - 1];
  DisplayProfile& profile = program.profile;
  profile.screen_height = row.screen_height;
  profile.view_width = row.view_width;
  profile.center_x = row.center_x;
  profile.aspect_num = row.aspect_num;
  profile.aspect_den = row.aspect_den;
  profile.color_of = row.color_of;
  profile.draw_line = row.draw_line;
  profile.present_page = row.present_page;
  profile.center_y = static_cast<int16_t>(profile.screen_height / 2);
  profile.persp_dist = static_cast<int16_t>(3.0 * profile.view_width);
}

int16_t ega_color(int16_t color) { return static_cast<int16_t>(color & 15); }
int16_t cga4_color(int16_t color) { return static_cast<int16_t>((color | (color >> 2)) & 3); }
int16_t plain_color(int16_t color) { return color; }

void ega_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page) {
  ega_line(x1, y1, x2, y2, color, video_segments[page & 1]);
}

void cga2_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t, int16_t) {
  cga2_line(x1, y1, x2, y2, program.memory.offscreen, kBitmapStride);
}

void cga4_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t) {
  cga4_line(x1, y1, x2, y2, color, program.memory.offscreen, kBitmapStride);
}

void herc_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t, int16_t page) {
  herc_line(x1, y1, x2, y2, video_segments[2 + (page & 1)]);
}

}  // namespace korvantise
