#include "host/pictures/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

using host::PictureSize;
using host::Span;

// Source pixel i of S covers the outputs [floor(i*D/S), floor((i+1)*D/S)):
// widths differ by at most one, whole factors are all alike, and a shrink
// leaves pixels out but keeps the order.
TEST(spread_scaler, each_source_pixel_covers_its_even_share_of_the_outputs) {
  struct Case {
    Span source;
    int outputs;
  };
  const Case cases[] = {{{0, 640}, 1440}, {{0, 350}, 1080}, {{0, 320}, 960}, {{40, 47}, 7},
                        {{5, 205}, 16},   {{0, 3}, 1000},   {{0, 1}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source.size()) + " to " + std::to_string(c.outputs));
    const std::vector<int> sources = host::spread_sources(c.source, c.outputs);
    ASSERT_EQ(static_cast<int>(sources.size()), c.outputs);
    const long long s = c.source.size();
    const long long d = c.outputs;
    std::set<int> widths;
    for (long long i = 0; i < s; ++i) {
      const long long first = i * d / s;
      const long long end = (i + 1) * d / s;
      if (end > first) widths.insert(static_cast<int>(end - first));
      for (long long x = first; x < end; ++x) {
        ASSERT_EQ(sources[static_cast<size_t>(x)], c.source.first + i) << "output " << x;
      }
    }
    if (d >= s) {
      EXPECT_LE(*widths.rbegin() - *widths.begin(), 1);
      if (d % s == 0) {
        EXPECT_EQ(widths, std::set<int>{static_cast<int>(d / s)});
      }
    }
    EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
  }
}

TEST(spread_scaler, a_shape_fits_as_large_as_the_room_allows) {
  struct Case {
    PictureSize shape, room, fitted;
  };
  const Case cases[] = {
      {{640, 480}, {1920, 1080}, {1440, 1080}}, {{640, 350}, {1920, 1080}, {1920, 1050}},
      {{640, 480}, {1080, 1080}, {1080, 810}},  {{720, 540}, {16, 16}, {16, 12}},
      {{300, 2}, {16, 16}, {16, 1}},             {{640, 480}, {640, 480}, {640, 480}},
  };
  for (const Case& c : cases) {
    const PictureSize fitted = host::fit_inside(c.shape, c.room);
    EXPECT_EQ(std::tie(fitted.width, fitted.height), std::tie(c.fitted.width, c.fitted.height))
        << c.shape.width << "x" << c.shape.height << " in " << c.room.width << "x" << c.room.height;
  }
}

// Row y of the source in red and column x in green, so every output pixel
// says where it came from.
platform::Image striped(int width, int height) {
  platform::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.set(x, y, {static_cast<uint8_t>(y + 1), static_cast<uint8_t>(x + 1), 7});
  }
  return image;
}

platform::Image framed(const platform::Image& native, const host::Framing& framing) {
  platform::Image out;
  host::scale_into(native, host::frame_map(native.width, native.height, framing), out);
  return out;
}

TEST(framing, plain_pictures_keep_the_aspect_and_scale_map) {
  const platform::Image native = striped(64, 35);
  for (int scale : {1, 3}) {
    const platform::Image out = framed(native, {.aspect = host::Aspect::four_by_three, .scale = scale});
    EXPECT_EQ(out.rgb, host::scale_picture(native, host::Aspect::four_by_three, scale).rgb);
  }
}

// A cut keeps exactly the pixels the uncut picture shows for the box.
TEST(framing, a_box_is_the_same_pixels_as_that_part_of_the_whole_picture) {
  const platform::Image native = striped(64, 35);
  const host::Box box{{10, 41}, {3, 20}};
  const platform::Image whole = host::scale_picture(native, host::Aspect::four_by_three, 2);
  const host::ScaleMap full(64, 35, host::Aspect::four_by_three, 2);
  const Span columns = full.columns_from(box.columns);
  const Span rows = full.rows_from(box.rows);
  const platform::Image cut = framed(native, {.aspect = host::Aspect::four_by_three, .scale = 2, .box = box});
  ASSERT_EQ(cut.width, columns.size());
  ASSERT_EQ(cut.height, rows.size());
  for (int y = 0; y < cut.height; ++y) {
    for (int x = 0; x < cut.width; ++x) ASSERT_EQ(cut.at(x, y), whole.at(columns.first + x, rows.first + y));
  }
}

// Fitted into a size: centred, black around, each pixel a source pixel,
// and every source row and column of the box shown.
TEST(framing, a_size_centres_the_fitted_picture_on_black) {
  const platform::Image native = striped(64, 35);
  const host::Box box{{8, 40}, {5, 29}};
  const platform::Image out =
      framed(native, {.aspect = host::Aspect::native, .size = PictureSize{100, 60}, .box = box});
  ASSERT_EQ(std::tie(out.width, out.height), std::make_tuple(100, 60));
  // 32 x 24 fits 80 x 60, 10 columns of black either side.
  std::set<int> columns, rows;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      const platform::Rgb c = out.at(x, y);
      if (x < 10 || x >= 90) {
        ASSERT_EQ(c, platform::Rgb{}) << x << ", " << y;
        continue;
      }
      ASSERT_EQ(c, native.at(c.g - 1, c.r - 1));
      columns.insert(c.g - 1);
      rows.insert(c.r - 1);
    }
  }
  EXPECT_EQ(columns.size(), 32u);
  EXPECT_EQ(*columns.begin(), 8);
  EXPECT_EQ(rows.size(), 24u);
  EXPECT_EQ(*rows.begin(), 5);
}

// A video's frames: a whole factor to enough lines, short of the longest
// side's bound, on an even canvas.
TEST(framing, video_frames_grow_by_a_whole_factor_to_even_sides) {
  struct Case {
    host::Box box;
    int min_lines, max_side;
    PictureSize picture, canvas;
  };
  const Case cases[] = {
      {{{0, 64}, {0, 35}}, 720, 0, {64 * 21, 35 * 21}, {64 * 21 + 0, 35 * 21 + 1}},
      {{{3, 10}, {0, 9}}, 20, 0, {21, 27}, {22, 28}},
      {{{0, 64}, {0, 2}}, 720, 640, {640, 20}, {640, 20}},
  };
  for (const Case& c : cases) {
    const host::ScaleMap map = host::frame_map(
        64, 35, {.aspect = host::Aspect::native, .box = c.box, .min_lines = c.min_lines, .max_side = c.max_side,
                 .even = true});
    EXPECT_EQ(std::make_tuple(map.size().width, map.size().height), std::tie(c.picture.width, c.picture.height));
    EXPECT_EQ(std::make_tuple(map.canvas().width, map.canvas().height), std::tie(c.canvas.width, c.canvas.height));
    EXPECT_EQ(std::make_tuple(map.left(), map.top()), std::make_tuple(0, 0));
  }
}

}  // namespace
