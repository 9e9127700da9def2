// The EGA planes behind A000h: write mode 0 through the latches, the bit
// mask and map mask, register access by word OUT, and the 640 x 350 picture.
#include <gtest/gtest.h>

#include "platform/dos/bios.h"
#include "platform/machine/color_card.h"
#include "platform/dos/pc.h"
#include "platform/machine/ports.h"
#include "support/test_support.h"

namespace {

using platform::ColorCard;
using testing_support::FreshPc;

constexpr uint16_t kPlanes = 0xA000;

void graphics(uint8_t index, uint8_t value) { platform::outpw(0x3CE, static_cast<uint16_t>((value << 8) | index)); }
void map_mask(uint8_t planes) { platform::outpw(0x3C4, static_cast<uint16_t>((planes << 8) | 0x02)); }

// Puts byte p of `planes` into plane p at `offset`, then restores replace,
// bit mask FFh and all planes.
void put_planes(uint16_t offset, uint32_t planes) {
  for (int p = 0; p < 4; ++p) {
    map_mask(static_cast<uint8_t>(1 << p));
    platform::pokeb(kPlanes, offset, static_cast<uint8_t>(planes >> (8 * p)));
  }
  map_mask(0x0F);
}

uint32_t planes_at(const ColorCard& card, uint16_t offset) {
  uint32_t value = 0;
  for (int p = 0; p < 4; ++p) value |= static_cast<uint32_t>(card.plane_byte(p, offset)) << (8 * p);
  return value;
}

struct WriteCase {
  const char* name;
  uint32_t before;  // plane bytes, plane 0 lowest
  uint8_t data_rotate;
  uint8_t bit_mask;
  uint8_t map_mask;
  uint8_t data;
  uint32_t after;
};

TEST(ega, write_mode_0_combines_data_with_the_latches) {
  const WriteCase cases[] = {
      {"replace", 0x11223344, 0x00, 0xFF, 0x0F, 0xA5, 0xA5A5A5A5},
      {"and", 0xF00FFF00, 0x08, 0xFF, 0x0F, 0x3C, 0x300C3C00},
      {"or", 0x01020408, 0x10, 0xFF, 0x0F, 0x80, 0x81828488},
      {"xor", 0xFF00FF00, 0x18, 0xFF, 0x0F, 0x0F, 0xF00FF00F},
      {"bit mask keeps the latched bits", 0x0F0F0F0F, 0x00, 0xF0, 0x0F, 0xAA, 0xAFAFAFAF},
      {"map mask spares planes", 0x11111111, 0x00, 0xFF, 0x05, 0x77, 0x11771177},
      {"rotate count 3", 0x00000000, 0x03, 0xFF, 0x0F, 0x01, 0x20202020},
      {"or with one bit, as a line pixel", 0x00400100, 0x10, 0xFF, 0x04, 0x80, 0x00C00100},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshPc pc;
    platform::bios_set_mode(0x10);
    put_planes(100, c.before);
    platform::peekb(kPlanes, 100);  // loads the latches
    graphics(0x03, c.data_rotate);
    graphics(0x08, c.bit_mask);
    map_mask(c.map_mask);
    platform::pokeb(kPlanes, 100, c.data);
    EXPECT_EQ(planes_at(pc.machine.color_card(), 100), c.after);
  }
}

TEST(ega, set_reset_replaces_the_data_in_enabled_planes) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  graphics(0x00, 0x05);  // set/reset value: planes 0 and 2 set
  graphics(0x01, 0x03);  // enabled for planes 0 and 1
  platform::pokeb(kPlanes, 0, 0x3C);
  EXPECT_EQ(planes_at(pc.machine.color_card(), 0), 0x3C3C00FFu);
}

TEST(ega, a_read_loads_all_four_latches_and_returns_the_selected_plane) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  put_planes(0x8010, 0x44332211);
  EXPECT_EQ(platform::peekb(0xA800, 0x0010), 0x11);
  EXPECT_EQ(pc.machine.color_card().latches(), 0x44332211u);
  graphics(0x04, 2);
  EXPECT_EQ(platform::peekb(0xA800, 0x0010), 0x33);
}

TEST(ega, word_out_to_an_index_port_sets_index_and_register) {
  FreshPc pc;
  platform::outpw(0x3CE, 0x1003);
  platform::outpw(0x3CE, 0x7F08);
  platform::outpw(0x3C4, 0x0902);
  const ColorCard& card = pc.machine.color_card();
  EXPECT_EQ(card.graphics().data_rotate, 0x10);
  EXPECT_EQ(card.graphics().bit_mask, 0x7F);
  EXPECT_EQ(card.sequencer().map_mask, 0x09);
  EXPECT_EQ(platform::inp(0x3CF), 0x7F);
  EXPECT_EQ(platform::inp(0x3CE), 0x08);
}

TEST(ega, picture_shows_the_sixteen_colours_of_the_displayed_page) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  // Pixels 0 to 7 of row 1 get colours 8 to 15; the same byte of page 1 colour 4.
  put_planes(80, 0xFF0F3355);
  put_planes(0x8000 + 80, 0x00FF0000);
  platform::Image page0 = pc.machine.scanout();
  ASSERT_EQ(page0.width, 640);
  ASSERT_EQ(page0.height, 350);
  // Planes 55h, 33h, 0Fh, FFh: pixel 0 has only plane 3 (colour 8), pixel 7 all four (15).
  const platform::Rgb expected[8] = {{0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                     {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(page0.at(x, 1), expected[x]) << x;
  EXPECT_EQ(page0.at(0, 0), (platform::Rgb{0, 0, 0}));
  platform::bios_select_page(1);
  platform::Image page1 = pc.machine.scanout();
  EXPECT_EQ(page1.at(3, 1), (platform::Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(page1.at(3, 0), (platform::Rgb{0, 0, 0}));
}

}  // namespace
