#include "host/pictures/held_gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/gif_frames.h"

namespace {

const std::vector<platform::Rgb> kColors = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0xAA, 0, 0xAA}};
const std::vector<platform::Rgb> kOtherColors = {{0, 0, 0xAA}, {0xFF, 0xFF, 0x55}};

platform::Image filled(int width, int height, platform::Rgb background, platform::Rgb dot, int dot_x, int dot_y) {
  platform::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.set(x, y, background);
  }
  image.set(dot_x, dot_y, dot);
  return image;
}

using Shown = testing_support::ShownFrame;

std::vector<Shown> decode(std::FILE* file) { return testing_support::shown_frames(file); }

struct GifFile {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), std::fclose};
  host::HeldGif gif;
  std::string error;
  GifFile() { gif.open(file.get(), "t.gif"); }
  void show(const platform::Image& picture, int64_t at_ms, const std::vector<platform::Rgb>& colors = kColors) {
    ASSERT_TRUE(gif.show(picture, colors, at_ms, error)) << error;
  }
  std::vector<Shown> finish(int64_t end_ms) {
    EXPECT_TRUE(gif.finish(end_ms, error)) << error;
    std::fflush(file.get());
    return decode(file.get());
  }
};

// A picture like the one before is no new frame; times round to
// hundredths from the start, so a picture gone within its hundredth is
// left out and no rounding adds up.
TEST(held_gif, like_pictures_merge_and_times_round_from_the_start) {
  const platform::Image a = filled(8, 6, kColors[0], kColors[1], 1, 1);
  const platform::Image b = filled(8, 6, kColors[0], kColors[2], 7, 5);
  const platform::Image c = filled(8, 6, kColors[1], kColors[2], 3, 2);
  GifFile out;
  out.show(a, 0);
  out.show(a, 30);
  out.show(b, 47);   // held from the 5th hundredth ...
  out.show(c, 52);   // ... and gone within it
  out.show(a, 1004);
  const std::vector<Shown> shown = out.finish(1236);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].picture.rgb, a.rgb);
  EXPECT_EQ(shown[0].delay_cs, 5);
  EXPECT_EQ(shown[1].picture.rgb, c.rgb);
  EXPECT_EQ(shown[1].delay_cs, 95);
  EXPECT_EQ(shown[2].picture.rgb, a.rgb);
  EXPECT_EQ(shown[2].delay_cs, 24);
}

// Longer than a GIF delay holds: more frames of the same picture.
TEST(held_gif, a_long_picture_is_several_frames) {
  const platform::Image a = filled(4, 3, kColors[0], kColors[1], 2, 2);
  GifFile out;
  out.show(a, 0);
  const std::vector<Shown> shown = out.finish(700'000);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].delay_cs + shown[1].delay_cs, 70'000);
  EXPECT_EQ(shown[1].picture.rgb, a.rgb);
}

// A picture of another size (another adapter's screen) is scaled to the
// first one's, and one in other colours carries its own.
TEST(held_gif, other_sizes_scale_to_the_first_and_other_colours_go_with_their_frame) {
  const platform::Image big = filled(8, 6, kColors[0], kColors[1], 0, 0);
  const platform::Image small = filled(4, 3, kOtherColors[0], kOtherColors[1], 3, 2);
  GifFile out;
  out.show(big, 0);
  out.show(small, 100, kOtherColors);
  out.show(big, 200);
  const std::vector<Shown> shown = out.finish(300);
  ASSERT_EQ(shown.size(), 3u);
  platform::Image scaled = filled(8, 6, kOtherColors[0], kOtherColors[0], 0, 0);
  for (int y = 4; y < 6; ++y) {
    for (int x = 6; x < 8; ++x) scaled.set(x, y, kOtherColors[1]);
  }
  EXPECT_EQ(shown[1].picture.rgb, scaled.rgb);
  EXPECT_EQ(shown[2].picture.rgb, big.rgb);
}

// One picture held for no time still shows; no picture at all is no GIF.
TEST(held_gif, one_instant_picture_shows_and_none_is_refused) {
  const platform::Image a = filled(4, 3, kColors[0], kColors[1], 2, 2);
  GifFile out;
  out.show(a, 10);
  const std::vector<Shown> shown = out.finish(12);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].picture.rgb, a.rgb);

  GifFile empty;
  EXPECT_FALSE(empty.gif.finish(0, empty.error));
  EXPECT_NE(empty.error.find("no picture"), std::string::npos) << empty.error;
}

}  // namespace
