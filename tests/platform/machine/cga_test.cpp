// The CGA graphics modes 04h and 06h: two interleaved banks at B800h and
// BA00h, as the card shows them.
#include <gtest/gtest.h>

#include "platform/dos/bios.h"
#include "platform/dos/pc.h"
#include "support/test_support.h"

namespace {

using platform::Rgb;
using testing_support::FreshPc;

// The colours the card shows for a clear pixel and for a fully lit one.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

TEST(cga, high_resolution_shows_even_lines_from_b800_and_odd_from_ba00_in_white) {
  FreshPc pc;
  platform::bios_set_mode(0x06);
  platform::pokeb(0xB800, 0, 0x80);           // line 0, x 0
  platform::pokeb(0xBA00, 0, 0x01);           // line 1, x 7
  platform::pokeb(0xB800, 80 * 99 + 79, 0x01);  // line 198, x 639
  platform::pokeb(0xBA00, 80 * 99, 0x40);       // line 199, x 1
  platform::Image picture = pc.machine.scanout();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 200);
  EXPECT_EQ(picture.at(0, 0), kWhite);
  EXPECT_EQ(picture.at(7, 1), kWhite);
  EXPECT_EQ(picture.at(639, 198), kWhite);
  EXPECT_EQ(picture.at(1, 199), kWhite);
  EXPECT_EQ(picture.at(1, 0), kBlack);
  EXPECT_EQ(picture.at(0, 1), kBlack);
  EXPECT_EQ(picture.at(0, 2), kBlack);
}

TEST(cga, low_resolution_shows_two_bit_pixels_in_the_bios_palette) {
  FreshPc pc;
  platform::bios_set_mode(0x04);
  // 0x1B is binary 00 01 10 11, so the four two-bit pixels, from the left, are 0, 1, 2 and 3.
  platform::pokeb(0xB800, 0, 0x1B);   // line 0: pixels 0, 1, 2, 3 = 0, 1, 2, 3
  platform::pokeb(0xBA00, 79, 0x03);  // line 1, x 319: colour 3
  platform::Image picture = pc.machine.scanout();
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  EXPECT_EQ(picture.at(0, 0), kBlack);
  EXPECT_EQ(picture.at(1, 0), (Rgb{0x55, 0xFF, 0xFF}));
  EXPECT_EQ(picture.at(2, 0), (Rgb{0xFF, 0x55, 0xFF}));
  EXPECT_EQ(picture.at(3, 0), kWhite);
  EXPECT_EQ(picture.at(319, 1), kWhite);
  EXPECT_EQ(picture.at(318, 1), kBlack);
}

TEST(cga, colour_select_register_picks_palette_and_intensity) {
  FreshPc pc;
  platform::bios_set_mode(0x04);
  platform::pokeb(0xB800, 0, 0x1B);
  // After the write to port 3D9h, the same four pixel values scan out in other colours.
  platform::outp(0x3D9, 0x01);  // palette 0, normal intensity, blue background
  platform::Image picture = pc.machine.scanout();
  EXPECT_EQ(picture.at(0, 0), (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(picture.at(1, 0), (Rgb{0x00, 0xAA, 0x00}));
  EXPECT_EQ(picture.at(2, 0), (Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(picture.at(3, 0), (Rgb{0xAA, 0x55, 0x00}));
}

}  // namespace
