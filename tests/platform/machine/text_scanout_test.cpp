/*
 * Checks render_text_screen, which turns 80 × 25 cells of code and attribute bytes into a 640 ×
 * 350 picture of 8 × 14 cells, with an optional pointer cell. The tests cover the attribute
 * colours, the glyph bit order, the pointer's colour swap and its bounds, and whether the fonts
 * carry every glyph the program uses. They also compare a whole page drawn through conio against a
 * golden PNG.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/color_card.h"
#include "platform/dos/conio.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"
#include "platform/machine/text_scanout.h"
#include "platform/shared/text_screen.h"
#include "support/test_support.h"

namespace {

using platform::Image;
using platform::Rgb;
using platform::TextCell;

// A cell of this code is drawn wholly in its foreground colour, which the first row of the colour
// test relies on.
constexpr uint8_t kFullBlock = 219;

// A blank screen buffer of kTextScreenBytes bytes, with each cell a code byte followed by its
// attribute.
struct TextScreen {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(platform::kTextScreenBytes, 0);
  void set(int column, int row, uint8_t code, uint8_t attribute) {  // 0-based
    // text_cell_offset takes a 1-based column and row, hence the + 1.
    const auto at = static_cast<size_t>(platform::text_cell_offset(column + 1, row + 1));
    bytes[at] = code;
    bytes[at + 1] = attribute;
  }
};

// True when all 8 x 14 pixels of a cell have the one colour.
bool cell_is(const Image& image, int column, int row, Rgb color) {
  // Cell (column, row) covers pixels column × 8 to column × 8 + 7 across and row × 14 to row × 14
  // + 13 down, so cell (3, 2) starts at (24, 28).
  for (int y = row * 14; y < row * 14 + 14; ++y)
    for (int x = column * 8; x < column * 8 + 8; ++x)
      if (!(image.at(x, y) == color)) return false;
  return true;
}

// The low nibble of an attribute is the foreground, bits 4 to 6 are the background, and bit 7 is
// blink. Blink is drawn as the plain background i & 7, neither brightened nor flashing.
TEST(text_scanout, attributes_give_the_sixteen_colours_with_blink_drawn_steady) {
  const Rgb standard[16] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
  };
  TextScreen text;
  for (int i = 0; i < 16; ++i) {
    text.set(i, 0, kFullBlock, static_cast<uint8_t>(0x70 | i));     // foreground i over grey
    text.set(i, 1, ' ', static_cast<uint8_t>((i & 7) << 4 | 0x0F));  // background i & 7
    text.set(i, 2, ' ', static_cast<uint8_t>(0x80 | (i & 7) << 4));  // the same with blink
  }
  // nullopt draws no pointer.
  Image image = platform::render_text_screen(text.bytes.data(), std::nullopt);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(cell_is(image, i, 0, standard[i])) << "foreground " << i;
    // A space shows only background, so the whole cell takes the background colour.
    EXPECT_TRUE(cell_is(image, i, 1, standard[i & 7])) << "background " << i;
    EXPECT_TRUE(cell_is(image, i, 2, standard[i & 7])) << "blinking background " << i;
  }
}

TEST(text_scanout, glyph_rows_map_to_pixels_left_bit_first) {
  TextScreen text;
  // 1Eh is foreground 14 on background 1, yellow on blue in the palette above.
  text.set(3, 2, 'T', 0x1E);
  Image image = platform::render_text_screen(text.bytes.data(), std::nullopt);
  const Rgb yellow{0xFF, 0xFF, 0x55}, blue{0x00, 0x00, 0xAA};
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Bit 7 of a font row is the leftmost pixel, x = 0.
      bool on = platform::kFont8x14[uint8_t{'T'}][y] & (0x80 >> x);
      ASSERT_EQ(image.at(3 * 8 + x, 2 * 14 + y), on ? yellow : blue) << x << "," << y;
    }
  }
}

TEST(text_scanout, pointer_cell_is_drawn_with_its_attribute_xor_77h) {
  struct Case {
    const char* name;
    TextCell pointer;
    bool drawn;
  };
  const Case cases[] = {
      {"top-left cell", {0, 0}, true},
      {"bottom-right cell", {79, 24}, true},
      {"right of the screen", {80, 0}, false},
      {"below the screen", {0, 25}, false},
      {"negative", {-1, -1}, false},
  };
  TextScreen text;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) text.set(column, row, ' ', 0x07);
  // The reference picture: every cell a space in 07h, and no pointer.
  Image plain = platform::render_text_screen(text.bytes.data(), std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = platform::render_text_screen(text.bytes.data(), c.pointer);
    // Positions outside 80 × 25, negative ones included, leave the picture byte for byte the same
    // as with no pointer.
    if (!c.drawn) {
      EXPECT_TRUE(image.rgb == plain.rgb);
      continue;
    }
    // 07h XOR 77h = 70h: black on grey, so a blank cell turns grey.
    EXPECT_TRUE(cell_is(image, c.pointer.column, c.pointer.row, {0xAA, 0xAA, 0xAA}));
    size_t differing = 0;
    for (size_t i = 0; i < image.rgb.size(); ++i) differing += image.rgb[i] != plain.rgb[i];
    // Exactly one cell changes, in all three channels of each of its 8 × 14 pixels. That makes 336
    // bytes, since black and grey differ in every channel.
    EXPECT_EQ(differing, 8u * 14u * 3u);
  }
}

// True when any of the glyph's first height rows has a lit bit.
bool has_pixels(const uint8_t* glyph, int height) {
  for (int y = 0; y < height; ++y)
    if (glyph[y]) return true;
  return false;
}

TEST(text_scanout, fonts_carry_every_glyph_the_program_shows) {
  // Frames, the two marks, the degree sign and the bar's arrows of the text
  // screen; the 8 x 8 font serves the graphics text (codes below 128 and °).
  std::vector<int> text_codes = {9, 186, 187, 188, 200, 201, 205, 254, 248, 16, 17};
  // Codes 179 to 218 are checked as one block, besides the single codes listed above.
  for (int code = 179; code <= 218; ++code) text_codes.push_back(code);
  for (int code = 33; code < 127; ++code) text_codes.push_back(code);
  for (int code : text_codes) EXPECT_TRUE(has_pixels(platform::kFont8x14[code], 14)) << "8x14 code " << code;
  // In the 8 × 8 font, every code from 1 to 127 must have pixels except 32, which must be blank.
  for (int code = 1; code < 128; ++code) {
    bool blank = code == 32;
    EXPECT_EQ(has_pixels(platform::kFont8x8[code], 8), !blank) << "8x8 code " << code;
  }
  EXPECT_TRUE(has_pixels(platform::kFont8x8[248], 8));
  // Code 0 and the space must stay blank in the 8 × 14 font.
  EXPECT_FALSE(has_pixels(platform::kFont8x14[0], 14));
  EXPECT_FALSE(has_pixels(platform::kFont8x14[32], 14));
}

// A page drawn as the program draws its screens: frames, marks, a notice in
// colour, and the mouse pointer over a mark.
void draw_sample_page() {
  // Clears the screen in attribute 07h first. gotoxy takes a 1-based column and row.
  platform::textattr(0x07);
  platform::clrscr();
  platform::putch(218);
  for (int column = 2; column < 80; ++column) platform::putch(196);
  platform::putch(191);
  // 218, then 78 bars, then 191 filled columns 1 to 80 of row 1. This loop adds side bars at
  // columns 1 and 80 of rows 2 to 24.
  for (int row = 2; row < 25; ++row) {
    platform::gotoxy(1, row);
    platform::putch(179);
    platform::gotoxy(80, row);
    platform::putch(179);
  }
  platform::gotoxy(1, 25);
  platform::putch(192);
  // 192 and 78 bars fill columns 1 to 79 of row 25. Column 80 of that row is left blank from
  // clrscr.
  for (int column = 2; column < 80; ++column) platform::putch(196);
  platform::gotoxy(33, 3);
  platform::cputs("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  platform::gotoxy(33, 4);
  platform::cputs("\xBA KORVANTISE \xBA");
  platform::gotoxy(33, 5);
  platform::cputs("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  platform::gotoxy(13, 10);
  platform::cputs("GRAPHICS MODE");
  platform::gotoxy(13, 11);
  platform::cputs("\xFE EGA/VGA");
  platform::gotoxy(13, 12);
  platform::cputs("\x09 Hercules 12\xF8");
  platform::gotoxy(19, 16);
  // %-*.*s with 20 and 20 pads or cuts the text to exactly 20 characters, so each of the three
  // lines is 22 cells wide from corner to corner.
  platform::cprintf("%c%-*.*s%c", 0xDA, 20, 20, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", 0xBF);
  platform::gotoxy(19, 17);
  platform::cprintf("%c%-*.*s%c", 0xB3, 20, 20, "CUBE.3D", 0xB3);
  platform::gotoxy(19, 18);
  platform::cprintf("%c%-*.*s%c", 0xC0, 20, 20, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", 0xD9);
  platform::textattr(0x70);
  platform::gotoxy(20, 17);
  // Rewrites the name in 70h over the box's interior, one cell right of its left edge at column
  // 19.
  platform::cputs("CUBE.3D");
  for (int color = 0; color < 16; ++color) {
    platform::gotoxy(13 + color * 3, 21);
    // The background is color & 7 and the foreground 15 - color: color 0 gives 0Fh, and color 9
    // gives 16h.
    platform::textattr(static_cast<uint8_t>((color & 7) << 4 | (15 - color)));
    platform::cputs("A\xDB ");
  }
  // 9Eh has bit 7 set, which the scanout draws steady, as the text says.
  platform::textattr(0x9E);
  platform::gotoxy(13, 23);
  platform::cputs("blink drawn steady");
}

TEST(text_scanout, sample_page_matches_its_golden_picture) {
  testing_support::FreshPc pc;
  draw_sample_page();
  // TextCell is 0-based, so (12, 10) is gotoxy(13, 11): the FEh mark at the start of the EGA/VGA
  // line.
  Image image = platform::render_text_screen(pc.machine.color_card().text_memory(), TextCell{12, 10});
  EXPECT_TRUE(testing_support::matches_golden_png(
      testing_support::source_path("tests/platform/golden/text_screen_sample.png"), image));
}

}  // namespace
