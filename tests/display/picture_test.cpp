// Each profile end to end: the program's display routines draw and present
// two frames on the emulated adapter, and the picture the machine shows is
// compared with a golden image.
#include <gtest/gtest.h>

#include "core/state.h"
#include "display/display_support.h"
#include "display/graph_text.h"
#include "display/mode.h"
#include "display/profile.h"

namespace {

using display_testing::DisplayPc;
using korvantise::program;

// A fan of strokes from the centre in colours 1 to 15, a frame around it and
// one stroke running off the surface; `turn` varies the fan between frames.
void draw_frame(int16_t page, int16_t turn) {
  const korvantise::DisplayProfile& p = program.profile;
  int16_t cx = p.center_x;
  int16_t cy = p.center_y;
  int16_t rx = static_cast<int16_t>(p.center_y * 2 / 3);
  int16_t ry = static_cast<int16_t>(rx * p.aspect_num * 7 / (p.aspect_den * 5));
  for (int16_t k = 0; k < 15; ++k) {
    int16_t step = static_cast<int16_t>((k + turn) % 15);
    int16_t x = static_cast<int16_t>(cx - rx + 2 * rx * step / 14);
    int16_t y = static_cast<int16_t>(k % 2 == 0 ? cy - ry : cy + ry);
    p.draw_line(cx, cy, x, y, p.color_of(static_cast<int16_t>(k + 1)), page);
  }
  int16_t color = p.color_of(15);
  p.draw_line(cx - rx, cy - ry, cx + rx, cy - ry, color, page);
  p.draw_line(cx + rx, cy - ry, cx + rx, cy + ry, color, page);
  p.draw_line(cx + rx, cy + ry, cx - rx, cy + ry, color, page);
  p.draw_line(cx - rx, cy + ry, cx - rx, cy - ry, color, page);
  p.draw_line(cx, cy, static_cast<int16_t>(cx + 4 * rx), static_cast<int16_t>(cy + 3 * ry), p.color_of(14), page);
}

TEST(picture, every_profile_shows_its_second_frame_with_the_labels) {
  struct Case {
    int16_t profile;
    const char* golden;
  };
  for (Case c : {Case{1, "ega"}, Case{2, "cga_high"}, Case{3, "cga_low"}, Case{4, "hercules"}}) {
    SCOPED_TRACE(c.golden);
    DisplayPc pc;
    korvantise::set_profile(c.profile);
    program.flags.single_page = (c.profile == 2 || c.profile == 3) ? 1 : 0;
    program.flags.bios_text = c.profile == 4 ? 0 : 1;
    korvantise::enter_graphics(c.profile);
    for (int16_t page : {0, 1}) {
      korvantise::graph_text("LON", 0, 0, page);
      korvantise::graph_text("LAT", 2, 0, page);
    }
    draw_frame(0, 0);
    program.profile.present_page(0);
    draw_frame(1, 4);
    program.profile.present_page(1);
    std::string golden = testing_support::source_path(std::string("tests/display/golden/") + c.golden + ".png");
    EXPECT_TRUE(testing_support::matches_golden_png(golden, pc.machine.scanout()));
  }
}

}  // namespace
