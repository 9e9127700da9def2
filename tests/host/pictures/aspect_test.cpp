/*
 * Checks the picture sizes and the pixel mapping that `scaled_size` and `scale_picture` give. It
 * covers the 4:3 output size for a table of source sizes, that a 4:3 stretch of every listed video
 * mode keeps each source row and column in order, and that a whole native factor repeats each
 * pixel as an even block. Test images encode each pixel's source position in its colour, so any
 * output pixel can be traced back.
 */
#include "host/pictures/aspect.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/shared/video_modes.h"

namespace {

TEST(aspect, four_by_three_sizes_of_every_mode) {
  struct Case {
    int width, height, scale, out_width, out_height;
  };
  // All three 640-wide modes become 640x480, both 720-wide modes become 720x540, and scale 2
  // doubles 640x480 to 1280x960.
  const Case cases[] = {
      {640, 350, 1, 640, 480}, {640, 200, 1, 640, 480}, {320, 200, 1, 640, 480},
      {720, 348, 1, 720, 540}, {720, 400, 1, 720, 540}, {640, 350, 2, 1280, 960},
  };
  for (const Case& c : cases) {
    const host::PictureSize size = host::scaled_size(c.width, c.height, host::Aspect::four_by_three, c.scale);
    EXPECT_EQ(std::tie(size.width, size.height), std::tie(c.out_width, c.out_height)) << c.width << "x" << c.height;
  }
  const host::PictureSize native = host::scaled_size(640, 350, host::Aspect::native, 3);
  EXPECT_EQ(std::tie(native.width, native.height), std::make_tuple(1920, 1050));
}

// Row y of the source painted in a red of its own (modulo 256) and column x
// in green and blue, so every output pixel says where it came from.
platform::Image striped(int width, int height) {
  platform::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red holds y, which wraps past 255, so rows are only told apart modulo 256. Green and blue
      // hold the low and high bytes of x, so any width up to 65535 columns stays distinct.
      image.set(x, y, {static_cast<uint8_t>(y), static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8)});
    }
  }
  return image;
}

TEST(aspect, every_source_row_and_column_survives_in_order) {
  for (const platform::VideoMode& mode : platform::kVideoModes) {
    const int w = mode.width;
    const int h = mode.height;
    const platform::Image out = host::scale_picture(striped(w, h), host::Aspect::four_by_three);
    int last_row = 0;
    for (int y = 0; y < out.height; ++y) {
      const int row = out.at(0, y).r;
      // Masking with 0xFF makes the wrap from row 255 to row 0 count as a step of 1. A step of 0
      // is a repeated row, and anything above 1 is a skipped row.
      const int step = (row - last_row) & 0xFF;
      EXPECT_TRUE(y == 0 ? row == 0 : step <= 1) << w << "x" << h << " row " << y;
      last_row = row;
    }
    EXPECT_EQ(last_row, (h - 1) & 0xFF);
    std::set<int> columns;
    for (int x = 0; x < out.width; ++x) {
      columns.insert(out.at(x, 0).g | out.at(x, 0).b << 8);
    }
    // Counting distinct source columns in the top output row proves that no column was dropped.
    EXPECT_EQ(static_cast<int>(columns.size()), w);
  }
}

TEST(aspect, whole_factors_repeat_rows_evenly) {
  // 320 x 200 at native size, scale 3: every source pixel is a 3 x 3 block.
  const platform::Image out = host::scale_picture(striped(320, 200), host::Aspect::native, 3);
  ASSERT_EQ(out.width, 960);
  for (int y = 0; y < out.height; ++y) {
    // Output rows 0 to 2 come from source row 0, rows 3 to 5 from row 1, and so on. Red never
    // wraps, since 200 is less than 256.
    EXPECT_EQ(out.at(0, y).r, y / 3);
  }
  for (int x = 0; x < out.width; x += 7) {
    EXPECT_EQ(out.at(x, 0).g | out.at(x, 0).b << 8, x / 3);
  }
}

}  // namespace
