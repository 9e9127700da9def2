#include "display/profile.h"

#include "display/present.h"
#include "display/raster.h"

namespace korvantise {

namespace {

// An adapter's display profile from the numbers its row states; the
// centre's y and the perspective distance follow from the screen height and
// the view width.
constexpr DisplayProfile profile_of(int16_t screen_height, double view_width, int16_t center_x, int16_t aspect_num,
                                    int16_t aspect_den, ColorOf color_of, DrawLine draw_line,
                                    PresentPage present_page) {
  DisplayProfile profile;
  profile.screen_height = screen_height;
  profile.view_width = view_width;
  profile.center_x = center_x;
  profile.aspect_num = aspect_num;
  profile.aspect_den = aspect_den;
  profile.color_of = color_of;
  profile.draw_line = draw_line;
  profile.present_page = present_page;
  profile.center_y = static_cast<int16_t>(screen_height / 2);
  profile.persp_dist = static_cast<int16_t>(3.0 * view_width);
  return profile;
}

// The CGA modes have one display page, so graphics text goes to page 0; the
// video BIOS cannot write text on the Hercules card, so the program draws
// the glyphs there itself.
constexpr RunFlags kTwoPagesBiosText = {0, 1};
constexpr RunFlags kOnePageBiosText = {1, 1};
constexpr RunFlags kTwoPagesOwnText = {0, 0};

constexpr AdapterRow kAdapters[] = {
    {Adapter::ega_vga, profile_of(350, 480.0, 400, 5, 7, ega_color, ega_draw_line, ega_present),
     kTwoPagesBiosText, ega_enter, bios_leave},
    {Adapter::cga_high, profile_of(200, 480.0, 240, 5, 12, plain_color, cga2_draw_line, cga_present),
     kOnePageBiosText, cga2_enter, bios_leave},
    {Adapter::cga_low, profile_of(200, 240.0, 120, 5, 6, cga4_color, cga4_draw_line, cga_present),
     kOnePageBiosText, cga4_enter, bios_leave},
    {Adapter::hercules, profile_of(348, 525.0, 450, 29, 45, plain_color, herc_draw_line, herc_present),
     kTwoPagesOwnText, herc_enter, herc_leave},
};

}  // namespace

const AdapterRow* adapter_row(int16_t profile_id) {
  for (const AdapterRow& row : kAdapters)
    if (profile_id == korvantise::profile_id(row.adapter)) return &row;
  return nullptr;
}

void set_profile(int16_t profile_id) {
  if (const AdapterRow* row = adapter_row(profile_id)) program.profile = row->profile;
}

// An id of no adapter (the options screen offers none) leaves the program
// on the BIOS's text, as the EGA/VGA does.
RunFlags run_flags(int16_t profile_id) {
  const AdapterRow* row = adapter_row(profile_id);
  return row != nullptr ? row->flags : kTwoPagesBiosText;
}

void enter_graphics(int16_t profile_id) {
  if (const AdapterRow* row = adapter_row(profile_id)) row->enter();
}

// Whatever the id, the program ends in 80 x 25 text.
void leave_graphics(int16_t profile_id) {
  const AdapterRow* row = adapter_row(profile_id);
  (row != nullptr ? row->leave : bios_leave)();
}

int16_t ega_color(int16_t color) { return static_cast<int16_t>(color & 15); }
int16_t cga4_color(int16_t color) { return static_cast<int16_t>((color | (color >> 2)) & 3); }
int16_t plain_color(int16_t color) { return color; }

void ega_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page) {
  ega_line(x1, y1, x2, y2, color, video_segments[kEgaPageSegments + (page & 1)]);
}

void cga2_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t, int16_t) {
  cga2_line(x1, y1, x2, y2, program.memory.offscreen, kOffscreenRowBytes);
}

void cga4_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t) {
  cga4_line(x1, y1, x2, y2, color, program.memory.offscreen, kOffscreenRowBytes);
}

void herc_draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t, int16_t page) {
  herc_line(x1, y1, x2, y2, video_segments[kHercPageSegments + (page & 1)]);
}

}  // namespace korvantise
