// Text on the graphics screen: the BIOS path and the Hercules glyph stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/state.h"
#include "display/display_support.h"
#include "display/graph_text.h"
#include "display/mode.h"
#include "display/profile.h"
#include "platform/machine/color_card.h"
#include "platform/machine/fonts.h"
#include "platform/dos/pc.h"

namespace {

using display_testing::DisplayPc;
using korvantise::program;

// The row of the character's 8-byte glyph from the table at F000:FA6E, which the Hercules stores
// are checked against.
uint8_t rom_glyph(uint8_t code, int row) { return platform::peekb(0xF000, static_cast<uint16_t>(0xFA6E + 8 * code + row)); }
// The BIOS cursor word for the page: row in the high byte, column in the low byte. Writing "12.5"
// at row 1, column 0 leaves 0x0104.
uint16_t cursor_word(uint8_t page) { return platform::peekw(0x0040, static_cast<uint16_t>(0x50 + 2 * page)); }

// Profile 4 with both flags cleared, so text goes through the glyph stores and not the BIOS.
void hercules_run() {
  program.flags = {0, 0};
  korvantise::enter_graphics(4);
}

TEST(graph_text, hercules_glyph_rows_land_in_the_four_banks_of_two_line_groups) {
  const uint32_t row_17[8] = {3'060, 11'252, 19'444, 27'636, 3'150, 11'342, 19'534, 27'726};
  for (int16_t page : {0, 1}) {
    DisplayPc pc;
    hercules_run();
    korvantise::graph_text("AB", 17, 0, page);
    uint32_t page_base = page == 0 ? 0 : 0x8000;
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(display_testing::herc_byte(pc.machine, page_base + row_17[j]), rom_glyph('A', j)) << page << " " << j;
      EXPECT_EQ(display_testing::herc_byte(pc.machine, page_base + row_17[j] + 1), rom_glyph('B', j));
      EXPECT_EQ(display_testing::herc_byte(pc.machine, (0x8000 - page_base) + row_17[j]), 0);  // the other page
    }
  }
}

TEST(graph_text, hercules_character_replaces_the_whole_cell) {
  DisplayPc pc;
  hercules_run();
  // The cell at row 2, column 3 is filled with 0xFF first, so the test sees that the glyph's zero
  // bits are stored too.
  for (int y = 0; y < 8; ++y) platform::pokeb(0xB000, static_cast<uint16_t>(0x2000 * (y % 4) + 90 * (4 + y / 4) + 3), 0xFF);
  korvantise::graph_text("x", 2, 3, 0);
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(display_testing::herc_byte(pc.machine, 0x2000 * (y % 4) + 90 * (4 + y / 4) + 3), rom_glyph('x', y)) << y;
  EXPECT_EQ(cursor_word(0), 0);  // the BIOS is not used
}

TEST(graph_text, bios_path_places_the_cursor_and_writes_in_colour_2) {
  DisplayPc pc;
  program.flags = {0, 1};
  korvantise::enter_graphics(1);
  korvantise::graph_text("L", 3, 2, 1);
  // The cursor is left one column past the single character.
  EXPECT_EQ(cursor_word(1), 0x0303);
  const platform::ColorCard& card = pc.machine.color_card();
  for (int line = 0; line < 14; ++line) {
    // Character row 3 of 14 lines, 80 bytes per line, column 2, on page 1 at 0x8000.
    uint16_t offset = static_cast<uint16_t>(0x8000 + (3 * 14 + line) * 80 + 2);
    EXPECT_EQ(card.plane_byte(1, offset), platform::kFont8x14[uint8_t{'L'}][line]) << line;
    for (int plane : {0, 2, 3}) EXPECT_EQ(card.plane_byte(plane, offset), 0);
  }
}

TEST(graph_text, empty_text_still_places_the_bios_cursor) {
  DisplayPc pc;
  program.flags = {0, 1};
  korvantise::enter_graphics(1);
  korvantise::graph_text("", 5, 9, 0);
  EXPECT_EQ(cursor_word(0), 0x0509);
  // Only plane 1 is checked, across the 28,000 bytes of page 0.
  for (uint16_t offset = 0; offset < 28'000; ++offset) ASSERT_EQ(pc.machine.color_card().plane_byte(1, offset), 0);
}

// With single_page set, text named for page 1 goes to page 0. Its cursor word is the one that
// moves, and the text memory matches the run that named page 0.
TEST(graph_text, single_page_profiles_write_page_1_text_on_page_0) {
  for (int16_t profile : {2, 3}) {
    DisplayPc named_0;
    program.flags = {1, 1};
    korvantise::enter_graphics(profile);
    korvantise::graph_text("12.5", 1, 0, 0);
    DisplayPc named_1;
    program.flags = {1, 1};
    korvantise::enter_graphics(profile);
    korvantise::graph_text("12.5", 1, 0, 1);
    EXPECT_EQ(cursor_word(0), 0x0104);
    EXPECT_EQ(cursor_word(1), 0);
    const uint8_t* shown_0 = named_0.machine.color_card().text_memory();
    const uint8_t* shown_1 = named_1.machine.color_card().text_memory();
    EXPECT_TRUE(std::equal(shown_0, shown_0 + 0x4000, shown_1)) << profile;
    EXPECT_NE(std::count(shown_1, shown_1 + 0x4000, 0), 0x4000);
  }
}

}  // namespace
