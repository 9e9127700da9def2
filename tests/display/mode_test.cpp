// Mode switching: the video BIOS modes, and the exact port writes and
// memory fills that take the Hercules card into graphics and back.
#include <gtest/gtest.h>

#include "display/display_support.h"
#include "display/mode.h"
#include "display/profile.h"
#include "platform/dos/bios.h"
#include "platform/machine/color_card.h"
#include "platform/machine/hercules.h"
#include "platform/dos/pc.h"
#include "platform/machine/ports.h"

namespace {

using display_testing::DisplayPc;
using platform::PortWrite;

// For each of the 12 registers in table order: the index to 3B4h, then the value to 3B5h, each an
// 8-bit write.
std::vector<PortWrite> crtc_writes(const korvantise::CrtcTable& table) {
  std::vector<PortWrite> writes;
  for (uint8_t r = 0; r < 12; ++r) {
    writes.push_back({0x3B4, r, 8});
    writes.push_back({0x3B5, table[r], 8});
  }
  return writes;
}

// Fills 0x8000 words, all 64 KB of both pages, after the same two port writes that enter_graphics
// begins with.
void fill_herc_memory(uint16_t word) {
  platform::outp(0x3BF, 0x03);
  platform::outp(0x3B8, 0x02);
  for (uint32_t i = 0; i < 0x8000; ++i) platform::pokew(0xB000, static_cast<uint16_t>(2 * i), word);
}

// After the CRTC table, 0x0A is written twice. The second write is what herc_show_page(0) writes,
// and both pages must end up zero.
TEST(mode, entering_hercules_graphics_writes_the_exact_port_sequence_and_clears_both_pages) {
  DisplayPc pc;
  fill_herc_memory(0xFFFF);
  pc.machine.ports().start_recording();
  korvantise::enter_graphics(4);
  std::vector<PortWrite> expected = {{0x3BF, 0x03, 8}, {0x3B8, 0x02, 8}};
  for (PortWrite w : crtc_writes(korvantise::herc_graphics_crtc)) expected.push_back(w);
  expected.push_back({0x3B8, 0x0A, 8});
  expected.push_back({0x3B8, 0x0A, 8});
  EXPECT_EQ(pc.machine.ports().recorded(), expected);
  for (uint32_t offset = 0; offset < 0x10000; ++offset) ASSERT_EQ(display_testing::herc_byte(pc.machine, offset), 0) << offset;
  const platform::HerculesCard& card = pc.machine.hercules();
  EXPECT_TRUE(card.shows_graphics());
  EXPECT_EQ(card.raster_width(), 720);
  EXPECT_EQ(card.raster_height(), 348);
}

// Only the first 32 KB becomes 0x0720 text cells, and the configuration is left at 0x03.
TEST(mode, leaving_hercules_graphics_writes_the_text_sequence_and_blanks_32_kb) {
  DisplayPc pc;
  korvantise::enter_graphics(4);
  fill_herc_memory(0xFFFF);
  pc.machine.ports().start_recording();
  korvantise::leave_graphics(4);
  std::vector<PortWrite> expected = {{0x3B8, 0x20, 8}};
  for (PortWrite w : crtc_writes(korvantise::herc_text_crtc)) expected.push_back(w);
  expected.push_back({0x3B8, 0x28, 8});
  EXPECT_EQ(pc.machine.ports().recorded(), expected);
  for (uint16_t offset = 0; offset < 0x8000; offset += 2) ASSERT_EQ(platform::peekw(0xB000, offset), 0x0720) << offset;
  EXPECT_EQ(display_testing::herc_byte(pc.machine, 0x8000), 0xFF);  // page 1 is not filled
  EXPECT_EQ(pc.machine.hercules().configuration(), 0x03);
  EXPECT_FALSE(pc.machine.hercules().shows_graphics());
  EXPECT_EQ(platform::peekw(0xB800, 0), 0x0720);  // the colour text screen answers again
}

// Page 1 adds 0x80 to the mode control value. Any non-zero page, negative included, selects it.
TEST(mode, herc_show_page_selects_page_1_for_any_page_but_0) {
  struct Case {
    int16_t page;
    uint8_t written;
  };
  for (Case c : {Case{0, 0x0A}, Case{1, 0x8A}, Case{2, 0x8A}, Case{-1, 0x8A}}) {
    DisplayPc pc;
    korvantise::herc_graphics();
    pc.machine.ports().start_recording();
    korvantise::herc_show_page(c.page);
    EXPECT_EQ(pc.machine.ports().recorded(), (std::vector<PortWrite>{{0x3B8, c.written, 8}})) << c.page;
  }
}

// The starting state is mode 10h, page 1 shown and a plane byte set, so entering must reset the
// start address and clear memory. Leaving with any of profiles 1 to 3 returns to mode 3.
TEST(mode, bios_profiles_enter_their_mode_and_always_leave_to_colour_text) {
  struct Case {
    int16_t profile;
    uint8_t mode;
    int width, height;
  };
  for (Case c : {Case{1, 0x10, 640, 350}, Case{2, 0x06, 640, 200}, Case{3, 0x04, 320, 200}}) {
    DisplayPc pc;
    platform::bios_set_mode(0x10);
    platform::bios_select_page(1);
    platform::pokeb(0xA000, 5, 0xFF);
    korvantise::enter_graphics(c.profile);
    EXPECT_EQ(platform::peekb(0x0040, 0x49), c.mode);
    EXPECT_EQ(pc.machine.color_card().start_address(), 0);
    EXPECT_EQ(pc.machine.color_card().plane_byte(0, 5), 0);
    platform::Image picture = pc.machine.scanout();
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    for (int16_t leaving : {1, 2, 3}) {
      korvantise::enter_graphics(c.profile);
      korvantise::leave_graphics(leaving);
      EXPECT_EQ(pc.machine.color_card().mode(), 0x03);
      EXPECT_EQ(platform::peekw(0xB800, 0), 0x0720);
    }
  }
}

// Profiles 0 and 5 are outside 1 to 4. They make no port writes and leave colour text mode 3.
TEST(mode, enter_graphics_with_an_unknown_profile_does_nothing) {
  DisplayPc pc;
  pc.machine.ports().start_recording();
  korvantise::enter_graphics(5);
  korvantise::enter_graphics(0);
  EXPECT_TRUE(pc.machine.ports().recorded().empty());
  EXPECT_EQ(pc.machine.color_card().mode(), 0x03);
}

}  // namespace
