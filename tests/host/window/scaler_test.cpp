// Scaling the machine's picture into the window: where it stands, and what
// each output row and column is made of.
#include "host/window/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/shared/video_modes.h"

namespace {

using host::Scaling;
using host::window::Box;
using host::window::PictureScaler;
using host::window::RowSpan;

struct Mode {
  int width, height;
};
// The pictures the machine scans out: every video mode's size.
std::vector<Mode> modes() {
  std::vector<Mode> sizes;
  for (const platform::VideoMode& mode : platform::kVideoModes) sizes.push_back({mode.width, mode.height});
  return sizes;
}

// Every row a colour of its own, every column too: output pixels tell which
// source pixels they came from.
platform::Image numbered_picture(int width, int height) {
  platform::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.set(x, y, {static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(y >> 8)});
    }
  }
  return image;
}

struct Scaled {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

Scaled scale_whole(const platform::Image& native, Box box) {
  Scaled out{box.width, box.height, std::vector<uint32_t>(static_cast<size_t>(box.width) * static_cast<size_t>(box.height))};
  PictureScaler scaler;
  scaler.scale(native, box.width, box.height, out.pixels.data(), box.width, true);
  return out;
}

// Lengths of the runs of equal rows down column x.
std::vector<int> row_runs(const Scaled& picture, int x) {
  std::vector<int> runs;
  for (int y = 0; y < picture.height; ++y) {
    if (y > 0 && picture.at(x, y) == picture.at(x, y - 1)) ++runs.back();
    else runs.push_back(1);
  }
  return runs;
}

TEST(scaler, integer_scale_repeats_every_row_alike_at_four_by_three) {
  for (Mode mode : modes()) {
    for (auto [width, height] : {std::pair{960, 720}, std::pair{2560, 1440}, std::pair{1366, 768}}) {
      Box box = host::window::plan_picture(mode.width, mode.height, width, height, Scaling::integer);
      ASSERT_EQ(box.height % mode.height, 0) << mode.width << "x" << mode.height << " in " << width << "x" << height;
      EXPECT_NEAR(box.width * 3.0 / box.height, 4.0, 0.01);
      EXPECT_GT(box.height + mode.height, std::min(height, width * 3 / 4)) << "the largest whole factor";
      EXPECT_EQ(box.x, (width - box.width) / 2);
      Scaled scaled = scale_whole(numbered_picture(mode.width, mode.height), box);
      std::vector<int> runs = row_runs(scaled, box.width / 2);
      ASSERT_EQ(static_cast<int>(runs.size()), mode.height);
      for (int run : runs) ASSERT_EQ(run, box.height / mode.height);
    }
  }
}

// CGA's 200 rows in a 960 x 720 window: three each, not 3 and 4 by turns.
TEST(scaler, cga_rows_at_960_by_720_are_all_three_high_by_default) {
  Box box = host::window::plan_picture(320, 200, 960, 720, Scaling::automatic);
  EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height), std::make_tuple(80, 60, 800, 600));
}

TEST(scaler, automatic_fits_the_window_when_the_rows_fit_only_once) {
  Box fit = host::window::plan_picture(640, 350, 800, 600, Scaling::automatic);
  EXPECT_EQ(std::tie(fit.x, fit.y, fit.width, fit.height), std::make_tuple(0, 0, 800, 600));
  // One copy of EGA's rows at 4:3 is narrower than its 640 columns.
  Box integer = host::window::plan_picture(640, 350, 800, 600, Scaling::integer);
  EXPECT_EQ(std::tie(integer.width, integer.height), std::make_tuple(800, 600));
  Box cga = host::window::plan_picture(640, 200, 800, 600, Scaling::integer);
  EXPECT_EQ(std::tie(cga.width, cga.height), std::make_tuple(800, 600)) << "two copies would be 533 wide";
  Box forced_fit = host::window::plan_picture(640, 350, 960, 720, Scaling::fit);
  EXPECT_EQ(std::tie(forced_fit.width, forced_fit.height), std::make_tuple(960, 720));
}

// Fit keeps edges sharp: every source row shows as a run of whole pixels,
// the runs differ by one at most, and each edge between two source rows is
// blended into one output pixel at most.
TEST(scaler, fit_is_whole_pixels_with_one_blended_pixel_at_most_per_edge) {
  for (Mode mode : modes()) {
    for (int out : {mode.height + 1, mode.height * 2 + 37, 1440}) {
      std::vector<host::window::AxisTap> taps = host::window::sharp_axis(mode.height, out);
      std::vector<int> pure(static_cast<size_t>(mode.height), 0);
      std::vector<int> blends(static_cast<size_t>(mode.height), 0);
      for (size_t i = 0; i < taps.size(); ++i) {
        const auto& tap = taps[i];
        if (i > 0) {
          EXPECT_GE(tap.first, taps[i - 1].first);
        }
        if (tap.weight == 0) {
          ++pure[static_cast<size_t>(tap.first)];
        } else {
          EXPECT_EQ(tap.second, tap.first + 1);
          EXPECT_LT(tap.weight, 256u);
          ++blends[static_cast<size_t>(tap.first)];
        }
      }
      auto [least, most] = std::minmax_element(pure.begin(), pure.end());
      EXPECT_GE(*least, out / mode.height - 1) << mode.height << " -> " << out;
      EXPECT_LE(*most - *least, 1) << mode.height << " -> " << out;
      EXPECT_LE(*std::max_element(blends.begin(), blends.end()), 1) << mode.height << " -> " << out;
    }
  }
}

TEST(scaler, only_rows_that_changed_are_written_again) {
  platform::Image picture = numbered_picture(320, 200);
  std::vector<uint32_t> out(800 * 600, 0);
  PictureScaler scaler;
  std::vector<RowSpan> all = scaler.scale(picture, 800, 600, out.data(), 800, false);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(std::tie(all[0].first, all[0].last), std::make_tuple(0, 600));
  EXPECT_TRUE(scaler.scale(picture, 800, 600, out.data(), 800, false).empty());
  picture.set(5, 10, {255, 255, 255});
  picture.set(5, 199, {255, 255, 255});
  std::vector<RowSpan> two = scaler.scale(picture, 800, 600, out.data(), 800, false);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(std::tie(two[0].first, two[0].last, two[1].first, two[1].last), std::make_tuple(30, 33, 597, 600));
  EXPECT_EQ(out[31 * 800 + 13], 0xFFFFFFu);
  // Column 5 of 320 in 800: output columns 12 (half) to 14.
  EXPECT_EQ(std::make_tuple(scaler.changed_columns().first, scaler.changed_columns().last), std::make_tuple(12, 15));
  EXPECT_EQ(scaler.scale(picture, 800, 600, out.data(), 800, true).size(), 1u) << "everything on request";
}

TEST(scaler, minimum_area_holds_the_mode_at_four_by_three) {
  struct Case {
    Mode mode;
    int width, height;
  };
  for (Case c : {Case{{640, 350}, 640, 480}, Case{{640, 200}, 640, 480}, Case{{320, 200}, 320, 240},
                 Case{{720, 348}, 720, 540}}) {
    Box least = host::window::minimum_area(c.mode.width, c.mode.height);
    EXPECT_EQ(std::tie(least.width, least.height), std::tie(c.width, c.height));
    Box box = host::window::plan_picture(c.mode.width, c.mode.height, least.width, least.height, Scaling::automatic);
    EXPECT_GE(box.width, c.mode.width);
    EXPECT_GE(box.height, c.mode.height);
  }
}

}  // namespace
