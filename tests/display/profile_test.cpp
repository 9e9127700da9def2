// The display profiles: the numbers of each adapter, the colour maps and
// where each profile's draw_line puts its pixels.
#include <gtest/gtest.h>

#include "core/state.h"
#include "display/display_support.h"
#include "display/present.h"
#include "display/profile.h"
#include "display/raster.h"

namespace {

using display_testing::DisplayPc;
using display_testing::Surface;
using korvantise::program;

TEST(profile, set_profile_fills_every_field_for_each_adapter) {
  // One row per adapter id; the three function fields are compared as pointers, so each profile
  // must name these exact functions.
  struct Case {
    int16_t id;
    int16_t screen_height;
    double view_width;
    int16_t persp_dist, center_x, center_y, aspect_num, aspect_den;
    korvantise::ColorOf color_of;
    korvantise::DrawLine draw_line;
    korvantise::PresentPage present_page;
  };
  // In every row persp_dist is three times view_width (480 → 1440, 240 → 720, 525 → 1575), and
  // center_y is half of screen_height (350 → 175, 348 → 174).
  const Case cases[] = {
      {1, 350, 480.0, 1440, 400, 175, 5, 7, korvantise::ega_color, korvantise::ega_draw_line, korvantise::ega_present},
      {2, 200, 480.0, 1440, 240, 100, 5, 12, korvantise::plain_color, korvantise::cga2_draw_line,
       korvantise::cga_present},
      {3, 200, 240.0, 720, 120, 100, 5, 6, korvantise::cga4_color, korvantise::cga4_draw_line, korvantise::cga_present},
      {4, 348, 525.0, 1575, 450, 174, 29, 45, korvantise::plain_color, korvantise::herc_draw_line,
       korvantise::herc_present},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh DisplayPc per case keeps one profile's fields from carrying over into the next
    // check.
    DisplayPc pc;
    korvantise::set_profile(c.id);
    const korvantise::DisplayProfile& p = program.profile;
    EXPECT_EQ(p.screen_height, c.screen_height);
    // The double is compared exactly, which works here because each expected width is a whole
    // number that a double holds exactly.
    EXPECT_EQ(p.view_width, c.view_width);
    EXPECT_EQ(p.persp_dist, c.persp_dist);
    EXPECT_EQ(p.center_x, c.center_x);
    EXPECT_EQ(p.center_y, c.center_y);
    EXPECT_EQ(p.aspect_num, c.aspect_num);
    EXPECT_EQ(p.aspect_den, c.aspect_den);
    EXPECT_EQ(p.color_of, c.color_of);
    EXPECT_EQ(p.draw_line, c.draw_line);
    EXPECT_EQ(p.present_page, c.present_page);
  }
}

TEST(profile, colour_maps_give_the_adapter_colour) {
  struct Case {
    int16_t number, ega, cga4;
  };
  // Numbers outside 0 to 15 expect the same result as their low four bits: 16, 32 and −32768 map
  // like 0, 17 like 1, and −1 and 32767 like 15.
  const Case cases[] = {{0, 0, 0},   {1, 1, 1},   {2, 2, 2},   {3, 3, 3},   {4, 4, 1},     {5, 5, 1},
                        {6, 6, 3},   {7, 7, 3},   {8, 8, 2},   {9, 9, 3},   {10, 10, 2},   {11, 11, 3},
                        {12, 12, 3}, {13, 13, 3}, {14, 14, 3}, {15, 15, 3}, {16, 0, 0},    {32, 0, 0},
                        {-1, 15, 3}, {17, 1, 1},  {-32768, 0, 0}, {32767, 15, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(korvantise::ega_color(c.number), c.ega) << c.number;
    EXPECT_EQ(korvantise::cga4_color(c.number), c.cga4) << c.number;
    // plain_color must give back every number unchanged, including the negative and overflow-sized
    // ones.
    EXPECT_EQ(korvantise::plain_color(c.number), c.number);
  }
}

TEST(profile, two_page_profiles_draw_on_the_page_named) {
  struct Case {
    int16_t id;
    Surface surface;
  };
  // Only the EGA and Hercules profiles are listed here; they draw straight into one of two screen
  // pages.
  for (Case c : {Case{1, Surface::ega}, Case{4, Surface::herc}}) {
    for (int16_t page : {0, 1}) {
      DisplayPc pc;
      // The call is made for both profiles, the EGA one included, before the profile is chosen.
      display_testing::herc_graphics_on();
      korvantise::set_profile(c.id);
      // This horizontal line from x 10 to 30 covers 21 pixels, all on row 20.
      program.profile.draw_line(10, 20, 30, 20, 9, page);
      EXPECT_EQ(display_testing::lit_pixels(pc.machine, c.surface, page).size(), 21u) << c.id << " " << page;
      // The other page must stay empty, so the page argument picks the page and does not draw on
      // both.
      EXPECT_TRUE(display_testing::lit_pixels(pc.machine, c.surface, 1 - page).empty());
    }
  }
}

TEST(profile, cga_profiles_draw_the_same_bitmap_on_either_page) {
  struct Case {
    int16_t id;
    Surface surface;
  };
  // The CGA profiles draw into one bitmap whatever page is named. Separate machines let the two
  // results be compared.
  for (Case c : {Case{2, Surface::cga2}, Case{3, Surface::cga4}}) {
    DisplayPc page0;
    korvantise::set_profile(c.id);
    program.profile.draw_line(10, 20, 50, 60, 3, 0);
    DisplayPc page1;
    korvantise::set_profile(c.id);
    program.profile.draw_line(10, 20, 50, 60, 3, 1);
    display_testing::PixelSet drawn = display_testing::lit_pixels(page0.machine, c.surface);
    // From (10, 20) to (50, 60) is a 45° line, so the walk gives one pixel per step, 41 in all.
    EXPECT_EQ(drawn, display_testing::walk_pixels(10, 20, 50, 60));
    // Page 1 must produce the identical pixel set, which shows the page argument changes nothing
    // for these profiles.
    EXPECT_EQ(display_testing::lit_pixels(page1.machine, c.surface), drawn);
  }
}

// CGA high resolution and Hercules take no colour: every stroke is lit.
TEST(profile, one_bit_profiles_draw_every_colour_alike) {
  struct Case {
    int16_t id;
    Surface surface;
  };
  for (Case c : {Case{2, Surface::cga2}, Case{4, Surface::herc}}) {
    DisplayPc colour5;
    display_testing::herc_graphics_on();
    korvantise::set_profile(c.id);
    // The colour goes through color_of. For profile 2 that is plain_color, so 5 and 1 reach
    // draw_line unchanged, yet the lit pixels must match.
    program.profile.draw_line(5, 5, 40, 17, program.profile.color_of(5), 0);
    DisplayPc colour1;
    display_testing::herc_graphics_on();
    korvantise::set_profile(c.id);
    program.profile.draw_line(5, 5, 40, 17, program.profile.color_of(1), 0);
    EXPECT_EQ(display_testing::lit_pixels(colour5.machine, c.surface),
              display_testing::lit_pixels(colour1.machine, c.surface));
    // The non-empty check stops the comparison above from passing when neither line drew anything.
    EXPECT_FALSE(display_testing::lit_pixels(colour1.machine, c.surface).empty());
  }
}

}  // namespace
