// The four line rasterisers: the pixels of the walk, the address and mask
// stepping of each surface, how pixels combine, and off-surface end points.
#include <gtest/gtest.h>

#include <random>

#include "display/display_support.h"
#include "core/state.h"
#include "display/raster.h"
#include "platform/machine/color_card.h"
#include "platform/dos/pc.h"
#include "platform/machine/ports.h"

namespace {

using display_testing::DisplayPc;
using display_testing::PixelSet;
using display_testing::Surface;

// An expected pixel set is exact: a missing pixel or an extra one both fail the comparison.
struct LineCase {
  const char* name;
  int16_t x1, y1, x2, y2;
  PixelSet pixels;
};

// The listed sets follow the rounding rule at half steps: from (0,0) to (2,1), x 1 lands exactly
// on y 0.5 and takes (1,1). Reversed cases expect the same set.
const LineCase kLineCases[] = {
    {"one point", 5, 5, 5, 5, {{5, 5}}},
    {"shallow", 0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
    {"shallow reversed", 2, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}}},
    {"steep", 0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
    {"rising", 0, 1, 2, 0, {{0, 1}, {1, 0}, {2, 0}}},
    {"horizontal", 3, 7, 12, 7, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {10, 7}, {11, 7}, {12, 7}}},
    {"vertical up", 9, 12, 9, 9, {{9, 9}, {9, 10}, {9, 11}, {9, 12}}},
    {"45 degrees down", 6, 10, 10, 14, {{6, 10}, {7, 11}, {8, 12}, {9, 13}, {10, 14}}},
    {"45 degrees up", 10, 10, 6, 14, {{6, 14}, {7, 13}, {8, 12}, {9, 11}, {10, 10}}},
};

TEST(raster, listed_lines_set_exactly_their_pixels_on_every_surface) {
  for (Surface surface : display_testing::kSurfaces) {
    for (const LineCase& c : kLineCases) {
      SCOPED_TRACE(std::string(display_testing::name_of(surface)) + ": " + c.name);
      DisplayPc pc;
      // Every case is drawn with colour 3 on each surface, so one table checks the address and
      // mask stepping of all four rasterisers.
      display_testing::draw_on(surface, c.x1, c.y1, c.x2, c.y2, 3);
      EXPECT_EQ(display_testing::lit_pixels(pc.machine, surface), c.pixels);
    }
  }
}

// Random lines on the surface: the stepped walk sets exactly the pixels of
// the rounding rule, drawn either way round.
TEST(raster, lines_on_the_surface_follow_the_walk_in_both_directions) {
  // A fixed seed makes the same 12 lines per surface on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (Surface surface : display_testing::kSurfaces) {
    display_testing::SurfaceSize size = display_testing::size_of(surface);
    for (int n = 0; n < 12; ++n) {
      // Taking the remainder by width and height keeps both end points on the surface, leaving
      // clipping to the off-surface test.
      int16_t x1 = static_cast<int16_t>(random() % size.width), y1 = static_cast<int16_t>(random() % size.height);
      int16_t x2 = static_cast<int16_t>(random() % size.width), y2 = static_cast<int16_t>(random() % size.height);
      SCOPED_TRACE(::testing::Message() << display_testing::name_of(surface) << " (" << x1 << "," << y1 << ")-(" << x2
                                        << "," << y2 << ")");
      // One expected set serves both directions, so drawing a line backwards must light the very
      // same pixels.
      PixelSet expected = display_testing::walk_pixels(x1, y1, x2, y2);
      DisplayPc forward;
      display_testing::draw_on(surface, x1, y1, x2, y2, 1);
      EXPECT_EQ(display_testing::lit_pixels(forward.machine, surface), expected);
      DisplayPc backward;
      display_testing::draw_on(surface, x2, y2, x1, y1, 1);
      EXPECT_EQ(display_testing::lit_pixels(backward.machine, surface), expected);
    }
  }
}

TEST(raster, herc_line_steps_across_the_four_banks) {
  for (bool reversed : {false, true}) {
    DisplayPc pc;
    if (reversed) korvantise::herc_line(5, 4, 5, 3, 0xB000);
    else korvantise::herc_line(5, 3, 5, 4, 0xB000);
    EXPECT_EQ(display_testing::herc_byte(pc.machine, 24'576), 0x04);  // bank 3, line 3
    EXPECT_EQ(display_testing::herc_byte(pc.machine, 90), 0x04);      // bank 0, line 4
  }
  DisplayPc pc;
  // A full-height line at x 0 sets bit 0x80 in one byte on each of the 348 lines.
  korvantise::herc_line(0, 0, 0, 347, 0xB000);
  int touched = 0;
  for (uint32_t offset = 0; offset < 0x8000; ++offset) touched += display_testing::herc_byte(pc.machine, offset) == 0x80;
  EXPECT_EQ(touched, 348);
  for (uint32_t bank_start : {0u, 8'192u, 16'384u, 24'576u}) EXPECT_EQ(display_testing::herc_byte(pc.machine, bank_start), 0x80);
  EXPECT_EQ(display_testing::herc_byte(pc.machine, 32'316), 0x80);
  EXPECT_EQ(display_testing::herc_byte(pc.machine, 32'316 + 90), 0x00);
}

TEST(raster, cga4_line_puts_the_colour_in_the_pixel_bit_pair) {
  DisplayPc pc;
  const platform::FarPtr bitmap = korvantise::program.memory.offscreen;
  // With four pixels to a byte, pixel 3 is the lowest bit pair of byte 0, so colour 2 gives 0x02.
  korvantise::cga4_line(3, 0, 3, 0, 2, bitmap, 60);
  // Pixel 4 is the top bit pair of byte 1, so colour 2 becomes 2 << 6 = 0x80.
  korvantise::cga4_line(4, 0, 4, 0, 2, bitmap, 60);
  EXPECT_EQ(platform::peekb(bitmap.segment, bitmap.offset), 0x02);
  EXPECT_EQ(platform::peekb(bitmap.segment, static_cast<uint16_t>(bitmap.offset + 1)), 0x80);
  korvantise::cga4_line(4, 0, 4, 0, 1, bitmap, 60);  // OR of both colours
  korvantise::cga4_line(5, 0, 5, 0, 0, bitmap, 60);  // colour 0 adds nothing
  // 0x80 ORed with colour 1 in the same pair (0x40) gives 0xC0. Colour 0 at pixel 5 leaves its
  // pair zero.
  EXPECT_EQ(platform::peekb(bitmap.segment, static_cast<uint16_t>(bitmap.offset + 1)), 0xC0);
}

TEST(raster, ega_line_ors_the_colour_through_the_latches) {
  DisplayPc pc;
  // The first call lays down colour 1 on pixels 0 to 7. Each later point is ORed over it, not
  // stored in its place.
  korvantise::ega_line(0, 0, 7, 0, 1, 0xA000);
  korvantise::ega_line(3, 0, 3, 0, 4, 0xA000);
  korvantise::ega_line(5, 0, 5, 0, 0, 0xA000);
  korvantise::ega_line(6, 0, 6, 0, 0x12, 0xA000);  // only the low four bits: colour 2
  // Pixel 3 gets 1 | 4 = 5, and pixel 5 keeps 1 because colour 0 adds no bits. Pixel 6 gets 1 | 2
  // = 3, since 0x12 reaches the map mask as 0x12 & 0x0F = 2.
  const int expected[8] = {1, 1, 1, 5, 1, 1, 3, 1};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(display_testing::pixel_at(pc.machine, Surface::ega, x, 0), expected[x]) << x;
  // Pixel 8 lies in the next byte, outside the line, and must stay 0.
  EXPECT_EQ(display_testing::pixel_at(pc.machine, Surface::ega, 8, 0), 0);
}

TEST(raster, ega_line_programs_the_controller_once_and_restores_it) {
  DisplayPc pc;
  // Recording starts after the DisplayPc is built, so only ega_line's own port writes are
  // captured.
  pc.machine.ports().start_recording();
  korvantise::ega_line(10, 10, 200, 100, 0x0B, 0xA800);
  // Each word write puts the register index in the low byte and its value in the high byte: data
  // rotate set to OR (0x10), bit mask set to 0xFF, and map mask set to the colour 0x0B; then data
  // rotate returns to 0 and map mask to 0x0F.
  const std::vector<platform::PortWrite> expected = {
      {0x3CE, 0x1003, 16}, {0x3CE, 0xFF08, 16}, {0x3C4, 0x0B02, 16}, {0x3CE, 0x0003, 16}, {0x3C4, 0x0F02, 16}};
  // A 190-column line still produces exactly these five writes, so the controller is not set up
  // again for each pixel.
  EXPECT_EQ(pc.machine.ports().recorded(), expected);
  const platform::ColorCard& card = pc.machine.color_card();
  // The final register state is checked too, so later drawing finds the card in its usual state.
  EXPECT_EQ(card.graphics().data_rotate, 0x00);
  EXPECT_EQ(card.graphics().bit_mask, 0xFF);
  EXPECT_EQ(card.sequencer().map_mask, 0x0F);
}

// Lines with an end point off the surface, including the extremes of 16
// bits: the pixels set are the walk's pixels that lie on the surface, and
// no other byte of memory changes.
TEST(raster, off_surface_lines_set_only_the_walk_pixels_on_the_surface) {
  struct Ends {
    int16_t x1, y1, x2, y2;
  };
  // The extreme 16-bit coordinates test that the walk's differences and error term do not
  // overflow, even when both ends lie off the surface.
  std::vector<Ends> lines = {
      {-32768, -32768, 32767, 32767}, {32767, -32768, -32768, 32767}, {-32768, 100, 32767, 101},
      {100, -32768, 101, 32767},      {-5, 3, 20, 3},                 {700, 0, 760, 0},
      {-1, -1, -1, 500},              {640, 0, 640, 349},             {-20, -10, 3000, 200},
      {0, 0, 0, -1},                  {30, 30, 32767, 30},            {-32768, -32768, -32768, -32768},
      {-1, 0, 10, 4},  // enters the surface mid-walk: the carried error term decides the row steps
  };
  // Seed 99 makes a fixed set of extra lines. Their coordinates run from −800 to 1,599, so they
  // straddle every surface edge.
  std::mt19937 random(99);
  for (int n = 0; n < 16; ++n) {
    auto coordinate = [&] { return static_cast<int16_t>(static_cast<int>(random() % 2400) - 800); };
    lines.push_back({coordinate(), coordinate(), coordinate(), coordinate()});
  }
  for (Surface surface : display_testing::kSurfaces) {
    for (const Ends& e : lines) {
      SCOPED_TRACE(::testing::Message() << display_testing::name_of(surface) << " (" << e.x1 << "," << e.y1 << ")-("
                                        << e.x2 << "," << e.y2 << ")");
      DisplayPc pc;
      // Memory outside page 1 is recorded before drawing, so any byte written off the surface
      // shows up in the comparison below.
      std::vector<uint8_t> before = display_testing::memory_outside(pc.machine, surface, 1);
      display_testing::draw_on(surface, e.x1, e.y1, e.x2, e.y2, 3, 1);
      // Passing the surface size limits the expected walk to pixels that lie on the surface. The
      // full walk is still stepped, so the entry point matches the unclipped line.
      PixelSet expected = display_testing::walk_pixels(e.x1, e.y1, e.x2, e.y2, display_testing::size_of(surface));
      EXPECT_EQ(display_testing::lit_pixels(pc.machine, surface, 1), expected);
      // EXPECT_TRUE on == reports the failure without printing both large byte vectors.
      EXPECT_TRUE(display_testing::memory_outside(pc.machine, surface, 1) == before);
    }
  }
}

}  // namespace
