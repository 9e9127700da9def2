// Shrinking a 4:3 EGA picture to a thumbnail: the model's part, square, its
// lines still seen at 16 pixels, and the read-out strip left out.
#include "host/scripted/thumbnail.h"

#include <gtest/gtest.h>

namespace {

constexpr platform::Rgb kWhite{0xFF, 0xFF, 0xFF};

platform::Image blank() { return platform::Image(640, 480); }

int brightest(const platform::Image& image) {
  int most = 0;
  for (uint8_t value : image.rgb) most = std::max(most, int(value));
  return most;
}

TEST(thumbnail, a_blank_picture_gives_a_black_square_of_the_asked_size) {
  for (int size : {16, 128, 1024}) {
    const platform::Image thumbnail = host::thumbnail_image(blank(), size);
    EXPECT_EQ(thumbnail.width, size);
    EXPECT_EQ(thumbnail.height, size);
    EXPECT_EQ(brightest(thumbnail), 0) << size;
  }
}

// A one-pixel line covers a thirtieth of each 16-pixel thumbnail's cell; it
// must still show at full brightness, not as a faint grey.
TEST(thumbnail, a_thin_line_stays_bright_when_shrunk_to_16_pixels) {
  platform::Image picture = blank();
  for (int x = 200; x < 600; ++x) picture.set(x, 240, kWhite);
  for (int y = 100; y < 400; ++y) picture.set(400, y, kWhite);
  const platform::Image thumbnail = host::thumbnail_image(picture, 16);
  EXPECT_EQ(brightest(thumbnail), 0xFF);
}

TEST(thumbnail, the_read_out_strip_is_left_out) {
  platform::Image picture = blank();
  for (int y = 200; y < 280; ++y) {
    for (int x = 0; x < host::kReadOutStripPx; ++x) picture.set(x, y, kWhite);
  }
  EXPECT_EQ(brightest(host::thumbnail_image(picture, 64)), 0);
}

// A small model fills the thumbnail, centred: its corners land near the
// thumbnail's corners, not in a few pixels of the middle.
TEST(thumbnail, a_small_model_is_enlarged_to_fill_the_square) {
  platform::Image picture = blank();
  for (int i = 0; i < 40; ++i) {
    picture.set(380 + i, 220, kWhite), picture.set(380 + i, 259, kWhite);
    picture.set(380, 220 + i, kWhite), picture.set(419, 220 + i, kWhite);
  }
  const platform::Image thumbnail = host::thumbnail_image(picture, 64);
  int left = 64, right = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (thumbnail.at(x, y).r == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  EXPECT_LE(left, 6);
  EXPECT_GE(right, 57);
}

}  // namespace
