// The video BIOS: the boot state, cursors and pages in the BIOS data area,
// scrolling the text screen, and teletype output in the graphics modes.
#include <gtest/gtest.h>

#include "platform/dos/bios.h"
#include "platform/machine/color_card.h"
#include "platform/machine/fonts.h"
#include "platform/dos/pc.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;

// The BIOS data area keeps eight cursor words from 0040:0050h, one per page, with the row in the
// high byte and the column in the low byte: row 3, column 7 reads 0307h.
uint16_t cursor_word(uint8_t page) { return platform::peekw(0x0040, static_cast<uint16_t>(0x50 + 2 * page)); }

TEST(video_bios, boot_state_is_blank_colour_text_with_the_rom_font) {
  FreshPc pc;
  // 0040:0049h holds the mode, 03h at boot, and 0040:0062h holds the active page.
  EXPECT_EQ(platform::peekb(0x0040, 0x49), 0x03);
  EXPECT_EQ(platform::peekb(0x0040, 0x62), 0);
  for (uint8_t page = 0; page < 8; ++page) EXPECT_EQ(cursor_word(page), 0);
  // All 32 KiB at B800h are spaces in attribute 07h.
  for (uint16_t offset = 0; offset < 0x8000; offset += 2) ASSERT_EQ(platform::peekw(0xB800, offset), 0x0720) << offset;
  // The ROM keeps the 8 × 8 glyphs of codes 0 to 127 at F000:FA6Eh, 8 bytes each, so code c starts
  // at FA6Eh + 8c.
  for (int code = 0; code < 128; ++code)
    for (int j = 0; j < 8; ++j)
      ASSERT_EQ(platform::peekb(0xF000, static_cast<uint16_t>(0xFA6E + 8 * code + j)), platform::kFont8x8[code][j]);
}

TEST(video_bios, set_cursor_keeps_one_cursor_per_page) {
  FreshPc pc;
  platform::bios_set_cursor(0, 3, 7);
  platform::bios_set_cursor(1, 24, 79);
  EXPECT_EQ(cursor_word(0), 0x0307);
  EXPECT_EQ(cursor_word(1), 0x184F);
  // Function 03h of INT 10h, with the page in BH, returns that page's cursor in DX. Page 1 gives
  // back 184Fh, row 24, column 79.
  platform::Regs regs;
  regs.ax = 0x0300;
  regs.bx = 0x0100;
  platform::int86(0x10, regs);
  EXPECT_EQ(regs.dx, 0x184F);
}

TEST(video_bios, select_page_in_mode_10h_moves_the_display_to_plane_offset_8000h) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  platform::bios_select_page(1);
  // Page 1 starts at offset 8000h in the planes.
  EXPECT_EQ(pc.machine.color_card().start_address(), 0x8000);
  EXPECT_EQ(platform::peekb(0x0040, 0x62), 1);
  platform::bios_select_page(0);
  EXPECT_EQ(pc.machine.color_card().start_address(), 0x0000);
  platform::bios_select_page(2);  // mode 10h has two pages
  // After the request for page 2, the active page byte still reads 0.
  EXPECT_EQ(platform::peekb(0x0040, 0x62), 0);
}

// Text rows as strings of characters, for the scroll cases.
void fill_rows_with_letters() {
  // Row r holds the letter 'A' + r in attribute 07h, so each cell's low byte shows its row.
  for (uint16_t row = 0; row < 25; ++row)
    for (uint16_t column = 0; column < 80; ++column)
      platform::pokew(0xB800, static_cast<uint16_t>(2 * (row * 80 + column)), static_cast<uint16_t>(0x0700 | ('A' + row)));
}
// Each row is 80 cells of two bytes, row-major from B800:0000h.
uint16_t cell(int row, int column) { return platform::peekw(0xB800, static_cast<uint16_t>(2 * (row * 80 + column))); }

TEST(video_bios, scroll_up_moves_or_blanks_the_window_only) {
  struct Case {
    uint8_t lines;
    uint16_t row_2;  // cell (2, 5) afterwards
    uint16_t row_4;  // cell (4, 5): the window's last row
  };
  // The window is rows 2 to 4, columns 5 to 9, blanked in 1Eh. 0 lines blanks it all. 1 line moves
  // row 3's D (0744h) into row 2, and 2 lines moves row 4's E there. 9, more than the window's 3
  // rows, blanks it all. In every case here the window's last row ends up blank.
  for (Case c : {Case{0, 0x1E20, 0x1E20}, Case{1, 0x0744, 0x1E20}, Case{2, 0x0745, 0x1E20}, Case{9, 0x1E20, 0x1E20}}) {
    FreshPc pc;
    fill_rows_with_letters();
    platform::bios_set_cursor(0, 10, 10);
    platform::bios_scroll_up(c.lines, 0x1E, 2, 5, 4, 9);
    EXPECT_EQ(cell(2, 5), c.row_2) << int(c.lines);
    EXPECT_EQ(cell(4, 9), c.row_4);
    // Cells beside and below the window keep their letters, and the cursor set at row 10, column
    // 10 does not move.
    EXPECT_EQ(cell(2, 4), 0x0743);   // left of the window
    EXPECT_EQ(cell(2, 10), 0x0743);  // right of it
    EXPECT_EQ(cell(5, 5), 0x0746);   // below it
    EXPECT_EQ(cursor_word(0), 0x0A0A);
  }
}

TEST(video_bios, scroll_up_with_the_whole_screen_blanks_it_in_the_attribute) {
  FreshPc pc;
  fill_rows_with_letters();
  // 0 lines over rows 0 to 24 and columns 0 to 79 blanks every cell to a space in 17h.
  platform::bios_scroll_up(0, 0x17, 0, 0, 24, 79);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) ASSERT_EQ(cell(row, column), 0x1720);
}

// Mode 10h cells are 8 x 14: the glyph lands in the colour's planes, the
// background in none, and the controller is left as the mode set it.
TEST(video_bios, teletype_in_mode_10h_draws_the_8x14_glyph_on_the_named_page) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  // Fills the page 1 cell at row 2, column 3 with FFh in every plane. A800h:0000h is offset 8000h
  // of the planes, and each cell row is 14 lines of 80 bytes.
  for (uint16_t line = 0; line < 14; ++line) platform::pokeb(0xA800, static_cast<uint16_t>((2 * 14 + line) * 80 + 3), 0xFF);
  platform::outpw(0x3CE, 0x1003);  // left changed, as a line routine might
  platform::bios_set_cursor(1, 2, 3);
  // Colour 5 on page 1: planes 0 and 2 get the glyph and planes 1 and 3 are cleared, so the FFh
  // background is gone.
  platform::bios_teletype('A', 1, 5);
  const platform::ColorCard& card = pc.machine.color_card();
  for (int line = 0; line < 14; ++line) {
    uint16_t offset = static_cast<uint16_t>(0x8000 + (2 * 14 + line) * 80 + 3);
    uint8_t glyph = platform::kFont8x14[uint8_t{'A'}][line];
    EXPECT_EQ(card.plane_byte(0, offset), glyph) << line;
    EXPECT_EQ(card.plane_byte(1, offset), 0);
    EXPECT_EQ(card.plane_byte(2, offset), glyph);
    EXPECT_EQ(card.plane_byte(3, offset), 0);
  }
  // The page 1 cursor moved from column 3 to column 4.
  EXPECT_EQ(cursor_word(1), 0x0204);
  // The OR function set by the word OUT above is back to replace.
  EXPECT_EQ(card.graphics().data_rotate, 0x00);
  EXPECT_EQ(card.graphics().bit_mask, 0xFF);
  EXPECT_EQ(card.graphics().enable_set_reset, 0x00);
  EXPECT_EQ(card.sequencer().map_mask, 0x0F);
  EXPECT_EQ(card.plane_byte(0, static_cast<uint16_t>(2 * 14 * 80 + 3)), 0);  // page 0 untouched
}

TEST(video_bios, teletype_in_the_cga_modes_draws_8x8_glyphs) {
  struct Case {
    uint8_t mode;
    uint8_t color;
    uint16_t cell_bytes;
  };
  // Mode 06h has one byte per 8 pixels and stores the glyph bits as they are, even with colour 0.
  // Mode 04h has two bytes per cell and two bits per pixel.
  for (Case c : {Case{0x06, 0, 1}, Case{0x06, 2, 1}, Case{0x04, 2, 2}, Case{0x04, 3, 2}}) {
    FreshPc pc;
    platform::bios_set_mode(c.mode);
    platform::bios_set_cursor(0, 1, 5);
    platform::bios_teletype('H', 0, c.color);
    for (int line = 0; line < 8; ++line) {
      int y = 8 + line;
      uint16_t bank = (y & 1) ? 0xBA00 : 0xB800;
      uint16_t at = static_cast<uint16_t>((y >> 1) * 80 + 5 * c.cell_bytes);
      uint8_t glyph = platform::kFont8x8[uint8_t{'H'}][line];
      if (c.cell_bytes == 1) {
        EXPECT_EQ(platform::peekb(bank, at), glyph) << line;
        continue;
      }
      uint16_t expected = 0;
      // Pixel p takes bits 15 - 2p and 14 - 2p of the word, high byte first. For colour 3, a lit
      // pixel 0 gives C000h.
      for (int pixel = 0; pixel < 8; ++pixel)
        if (glyph & (0x80 >> pixel)) expected |= static_cast<uint16_t>(c.color << (14 - 2 * pixel));
      EXPECT_EQ(platform::peekb(bank, at), expected >> 8) << line;
      EXPECT_EQ(platform::peekb(bank, static_cast<uint16_t>(at + 1)), expected & 0xFF) << line;
    }
    // The cursor went from column 5 to column 6 on row 1.
    EXPECT_EQ(cursor_word(0), 0x0106);
  }
}

TEST(video_bios, teletype_control_codes_move_the_cursor_without_drawing) {
  struct Case {
    uint8_t code;
    uint16_t before;
    uint16_t after;
  };
  // 07h leaves the cursor where it is, and 08h steps back one column but not past 0. 0Ah goes down
  // a row, and 0Dh returns to column 0. A printed character at column 79 wraps to column 0 of the
  // next row.
  const Case cases[] = {
      {0x07, 0x0305, 0x0305}, {0x08, 0x0305, 0x0304}, {0x08, 0x0300, 0x0300},
      {0x0A, 0x0305, 0x0405}, {0x0D, 0x0305, 0x0300}, {'x', 0x034F, 0x0400},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    platform::bios_set_mode(0x06);
    platform::bios_set_cursor(0, static_cast<uint8_t>(c.before >> 8), static_cast<uint8_t>(c.before));
    platform::bios_teletype(c.code, 0, 1);
    EXPECT_EQ(cursor_word(0), c.after) << int(c.code);
    // The printed character draws, so only the control codes are checked for a blank screen.
    if (c.code >= ' ') continue;
    // All 16 KiB of mode 06h memory stay zero.
    for (uint16_t offset = 0; offset < 0x4000; ++offset) ASSERT_EQ(platform::peekb(0xB800, offset), 0);
  }
}

TEST(video_bios, line_feed_on_the_last_row_scrolls_the_graphics_page_up_a_cell_row) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  platform::bios_set_cursor(0, 24, 0);
  platform::bios_teletype('A', 0, 15);
  // The 'A' left the cursor at row 24, column 1. A line feed on the last row scrolls instead of
  // moving down.
  platform::bios_teletype(0x0A, 0, 15);
  const platform::ColorCard& card = pc.machine.color_card();
  // Row 24 (18h), column 1: the scroll keeps the cursor on the last row.
  EXPECT_EQ(cursor_word(0), 0x1801);
  for (int line = 0; line < 14; ++line) {
    for (int plane = 0; plane < 4; ++plane) {
      // Colour 15 puts the glyph in all four planes. After the scroll it sits one cell row, 14
      // lines, higher.
      EXPECT_EQ(card.plane_byte(plane, static_cast<uint16_t>((23 * 14 + line) * 80)), platform::kFont8x14[uint8_t{'A'}][line]);
      EXPECT_EQ(card.plane_byte(plane, static_cast<uint16_t>((24 * 14 + line) * 80)), 0);
    }
  }
  // The scroll leaves the read map and the map mask as the mode set them.
  EXPECT_EQ(card.graphics().read_map_select, 0);
  EXPECT_EQ(card.sequencer().map_mask, 0x0F);
}

}  // namespace
