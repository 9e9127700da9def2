// Page presentation: which page is shown, which rectangle is cleared, and
// that the left strip of every row is never touched.
#include <gtest/gtest.h>

#include "core/state.h"
#include "display/display_support.h"
#include "display/mode.h"
#include "display/profile.h"
#include "display/present.h"
#include "platform/dos/bios.h"
#include "platform/machine/color_card.h"
#include "platform/machine/hercules.h"
#include "platform/dos/pc.h"

namespace {

using display_testing::DisplayPc;
using korvantise::program;

// Every byte of both EGA pages in all four planes.
void fill_planes(uint8_t value) {
  // The counter is 32 bits because 0x10000 does not fit in uint16_t; a 16-bit counter would wrap
  // to 0 and the loop would never end, while the cast still covers every offset 0 to 0xFFFF.
  for (uint32_t offset = 0; offset < 0x10000; ++offset) platform::pokeb(0xA000, static_cast<uint16_t>(offset), value);
}

TEST(present, ega_present_shows_the_page_and_clears_the_picture_area_of_the_other) {
  for (int16_t page : {0, 1}) {
    DisplayPc pc;
    korvantise::enter_graphics(1);
    fill_planes(0xFF);
    // Every byte starts at 0xFF, so any byte ega_present zeroes shows up as 0x00 and any byte it
    // leaves keeps 0xFF.
    korvantise::ega_present(page);
    const platform::ColorCard& card = pc.machine.color_card();
    // The shown page starts at 0 for page 0 and at 0x8000 for page 1, half of the 64 KiB the fill
    // covered.
    EXPECT_EQ(card.start_address(), page * 0x8000);
    // The cleared page is the one not shown: showing page 0 clears the block at 0x8000, showing
    // page 1 clears the block at 0.
    uint32_t cleared_page = page == 0 ? 0x8000 : 0;
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      // For offsets below cleared_page this subtraction wraps to a huge value, but the offset >=
      // cleared_page test ahead of it on the next line keeps those offsets out.
      uint32_t in_page = offset - cleared_page;
      // 28,000 bytes is 350 rows of 80 bytes, and only columns 20 to 79 are cleared. For page 0,
      // offset 0x8000 + 259 is row 3, column 19, so it must stay 0xFF.
      bool cleared = offset >= cleared_page && in_page < 28'000 && in_page % 80 >= 20;
      for (int plane = 0; plane < 4; ++plane)
        ASSERT_EQ(card.plane_byte(plane, static_cast<uint16_t>(offset)), cleared ? 0x00 : 0xFF)
            << "page " << page << " offset " << offset << " plane " << plane;
    }
  }
}

TEST(present, herc_present_shows_the_page_and_clears_68_bytes_of_every_line_of_the_other) {
  for (int16_t page : {0, 1}) {
    DisplayPc pc;
    korvantise::enter_graphics(4);
    // 0x8000 words are 0x10000 bytes, which fills both Hercules pages with set pixels.
    for (uint32_t i = 0; i < 0x8000; ++i) platform::pokew(0xB000, static_cast<uint16_t>(2 * i), 0xFFFF);
    korvantise::herc_present(page);
    // The two expected values differ only in bit 0x80, which is clear for page 0 and set for page
    // 1.
    EXPECT_EQ(pc.machine.hercules().mode_control(), page == 0 ? 0x0A : 0x8A);
    uint32_t cleared_page = page == 0 ? 0x8000 : 0;
    int cleared_bytes = 0;
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      // Each page holds four banks of 0x2000 bytes, and each scan line in a bank is 90 bytes, so
      // in_bank % 90 is the byte within the line.
      uint32_t in_bank = (offset - cleared_page) % 0x2000;
      // 87 lines in each of 4 banks make 348 scan lines. Bytes 22 to 89 of each line are cleared,
      // which is 68 bytes, and bytes 0 to 21 are left alone.
      bool cleared = offset >= cleared_page && offset < cleared_page + 0x8000 && in_bank < 87 * 90 && in_bank % 90 >= 22;
      cleared_bytes += cleared;
      ASSERT_EQ(display_testing::herc_byte(pc.machine, offset), cleared ? 0x00 : 0xFF) << "page " << page << " offset "
                                                                                        << offset;
    }
    // 68 bytes times 87 lines times 4 banks is 23,664, so this count proves no byte outside the
    // rectangle was cleared.
    EXPECT_EQ(cleared_bytes, 23'664);
  }
}

// The bank stepping on its own: a narrow rectangle over five lines ends in
// bank 0 of the next group, in screen order.
TEST(present, herc_clear_walks_scan_lines_in_screen_order) {
  DisplayPc pc;
  korvantise::enter_graphics(4);
  // 0x4000 words fill only page 0, the 0x8000 bytes that herc_clear is given through segment
  // 0xB000.
  for (uint32_t i = 0; i < 0x4000; ++i) platform::pokew(0xB000, static_cast<uint16_t>(2 * i), 0xFFFF);
  // As the checks below show, this clears bytes 10 to 13 (4 bytes from byte 10) on the first 5
  // scan lines.
  korvantise::herc_clear(10, 4, 5, 0xB000);
  for (int y = 0; y < 8; ++y) {
    uint32_t line = 0x2000 * (y % 4) + 90 * (y / 4);
    // Bytes 8, 9 and 14, 15 around the rectangle are checked as well, so an edge that is off by
    // one fails.
    for (int byte = 8; byte < 16; ++byte) {
      bool cleared = y < 5 && byte >= 10 && byte < 14;
      EXPECT_EQ(display_testing::herc_byte(pc.machine, line + byte), cleared ? 0 : 0xFF) << y << " " << byte;
    }
  }
}

TEST(present, cga_present_copies_the_bitmap_into_both_banks_and_clears_it) {
  for (int16_t page : {0, 1}) {
    DisplayPc pc;
    korvantise::enter_graphics(2);
    const platform::FarPtr bitmap = program.memory.offscreen;
    // The bitmap is 200 rows of 60 bytes. Each byte holds row + column + 1, so every copied byte
    // tells where it came from.
    for (uint16_t i = 0; i < 12'000; ++i)
      platform::pokeb(bitmap.segment, static_cast<uint16_t>(bitmap.offset + i), static_cast<uint8_t>(i / 60 + i % 60 + 1));
    // The 0xEE fill marks bytes that cga_present must not write, including the 20-byte left strip
    // of each line.
    for (uint16_t offset = 0; offset < 0x4000; ++offset) platform::pokeb(0xB800, offset, 0xEE);
    korvantise::cga_present(page);
    for (int y = 0; y < 200; ++y) {
      // Even lines go to segment 0xB800 and odd lines to 0xBA00, which is 0x2000 bytes further on.
      // Line y sits in row y / 2 of its bank.
      uint16_t bank = (y % 2) ? 0xBA00 : 0xB800;
      uint16_t line = static_cast<uint16_t>(80 * (y / 2));
      for (int x = 0; x < 80; ++x) {
        // Screen byte x of line y comes from bitmap column x − 20. The sum is cast to uint8_t
        // because 199 + 59 + 1 overflows a byte.
        uint8_t expected = x < 20 ? 0xEE : static_cast<uint8_t>(y + (x - 20) + 1);
        ASSERT_EQ(platform::peekb(bank, static_cast<uint16_t>(line + x)), expected) << "line " << y << " byte " << x;
      }
    }
    EXPECT_EQ(platform::peekb(0xBA00, 7'999), static_cast<uint8_t>(199 + 59 + 1));
    // Offset 8,000 is just past the 100 rows of the odd bank, so the copy must stop before it.
    EXPECT_EQ(platform::peekb(0xBA00, 8'000), 0xEE);
    // After the copy the whole bitmap must be zero, ready for the next frame to be drawn into.
    for (uint16_t i = 0; i < 12'000; ++i)
      ASSERT_EQ(platform::peekb(bitmap.segment, static_cast<uint16_t>(bitmap.offset + i)), 0) << i;
  }
}

TEST(present, fill_words_stores_count_words_upward_and_no_more) {
  DisplayPc pc;
  const platform::FarPtr bitmap = program.memory.offscreen;
  // With 3 words from the bitmap start, the stores go to byte offsets 0, 2 and 4.
  korvantise::fill_words(bitmap, 3, 0xBEEF);
  EXPECT_EQ(platform::peekw(bitmap.segment, bitmap.offset), 0xBEEF);
  EXPECT_EQ(platform::peekw(bitmap.segment, static_cast<uint16_t>(bitmap.offset + 4)), 0xBEEF);
  // Offset 6 is only zero if a fresh DisplayPc starts with a zeroed bitmap. Under that condition
  // this shows a fourth word was not written.
  EXPECT_EQ(platform::peekw(bitmap.segment, static_cast<uint16_t>(bitmap.offset + 6)), 0);
}

}  // namespace
