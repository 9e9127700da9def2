/*
 * Tests host::ModelBox, which takes pictures through add() and reports through box() the region
 * that holds the drawn model, and host::is_text_cell, which decides whether one character cell
 * holds text. The pictures are built here by drawing font glyphs into character cells and lines
 * pixel by pixel. This lets the tests check three things: read-out text is left out of the box,
 * lines near it are kept with a margin, and the box from several frames covers them all while
 * staying within the picture.
 */
#include "host/pictures/model_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/machine/fonts.h"

namespace {

// The two colours differ so that the two-colour case can recolour part of a glyph drawn in kText.
constexpr platform::Rgb kText{0x55, 0xFF, 0x55};
constexpr platform::Rgb kLine{0xFF, 0xFF, 0x55};

// Text as the BIOS draws it in graphics modes: glyphs in cells 8 pixels
// wide, `rows` high.
void draw_text(platform::Image& picture, const std::string& text, int row, int column, int rows,
               platform::Rgb color = kText) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    for (int r = 0; r < rows; ++r) {
      // Cells 14 rows high use the 8 x 14 font and all others the 8 x 8 one. Bit 7 of a row byte
      // is the leftmost pixel, hence the mask 0x80 >> b. Text row 10 starts at y 140 with 14-row
      // cells and at y 80 with 8-row cells.
      const uint8_t bits = rows == 14 ? platform::kFont8x14[code][r] : platform::kFont8x8[code][r];
      for (int b = 0; b < 8; ++b) {
        if (bits & (0x80 >> b)) picture.set((column + static_cast<int>(i)) * 8 + b, row * rows + r, color);
      }
    }
  }
}

void draw_segment(platform::Image& picture, int x0, int y0, int x1, int y1) {
  // The longer axis sets the step count, so each step moves at most one pixel on either axis. For
  // (150, 40) to (250, 120) there are 100 steps, x grows by 1 and y by 80 * i / 100. The
  // max(steps, 1) keeps a segment whose two ends are the same point from dividing by zero; it
  // draws one pixel.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    picture.set(x0 + (x1 - x0) * i / std::max(steps, 1), y0 + (y1 - y0) * i / std::max(steps, 1), kLine);
  }
}

// The viewer's screen on EGA (8 x 14 text) and on the other modes (8 x 8).
platform::Image viewer_screen(int width, int height, int rows) {
  platform::Image picture(width, height);
  draw_text(picture, "Latitude:", 10, 0, rows);
  // The trailing 0xF8 byte is drawn from the font like any other glyph. The "a letter" and "the
  // degree sign" cases below show that such a cell counts as text.
  draw_text(picture, "    -12\xF8", 11, 0, rows);
  draw_text(picture, "Longitude:", 13, 0, rows);
  draw_text(picture, "    345\xF8", 14, 0, rows);
  return picture;
}

TEST(model_box, text_in_its_cells_is_not_the_model_but_lines_are) {
  struct Case {
    int width, height, rows;
  };
  // Only 640 x 350 uses 14-row cells; the other three sizes use 8-row cells.
  for (const Case c : {Case{640, 350, 14}, Case{640, 200, 8}, Case{320, 200, 8}, Case{720, 348, 8}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::Image picture = viewer_screen(c.width, c.height, c.rows);
    host::ModelBox text_only;
    text_only.add(picture);
    // A picture holding nothing but whole glyphs gives no box at all.
    EXPECT_FALSE(text_only.box());

    // Lines to the right of the read-out, and below it.
    draw_segment(picture, 150, 40, 250, 120);
    draw_segment(picture, 250, 120, 200, 160);
    // The two segments span x 150 to 250 and y 40 to 160 on every screen size, so each size
    // expects the same box.
    host::ModelBox box;
    box.add(picture);
    // 101 x 121 pixels: margins of 5 and 5.
    EXPECT_EQ(box.box(), (host::Box{{145, 256}, {35, 166}}));
  }
}

// One box for every frame, within the picture.
TEST(model_box, the_box_holds_every_frame_within_the_picture) {
  platform::Image first(320, 200);
  // The first frame spans x 100 to 180 and y 2 to 50. The second spans x 300 to 319 and y 150 to
  // 199. Their union, x 100 to 319 and y 2 to 199, widens by the margin but is clipped at the
  // picture's edges.
  draw_segment(first, 100, 2, 180, 50);
  platform::Image second(320, 200);
  draw_segment(second, 300, 199, 319, 150);
  host::ModelBox box;
  box.add(first);
  // The second add() widens the same box rather than replacing it.
  box.add(second);
  // 220 x 198: 9 and 8 pixels more, up to the edges.
  EXPECT_EQ(box.box(), (host::Box{{91, 320}, {0, 200}}));
}

TEST(model_box, a_cell_is_text_only_as_one_whole_glyph_in_one_colour) {
  struct Case {
    const char* what;
    bool text;
    void (*draw)(platform::Image&);
  };
  // Only the first two cases are text. A glyph moved off its cell, a glyph in two colours, a
  // box-drawing glyph, a diagonal and an empty cell are not.
  const Case cases[] = {
      {"a letter", true, [](platform::Image& p) { draw_text(p, "A", 0, 1, 14); }},
      {"the degree sign", true, [](platform::Image& p) { draw_text(p, "\xF8", 0, 1, 14); }},
      {"a letter one pixel down", false,
       [](platform::Image& p) {
         draw_text(p, "A", 0, 1, 14);
         platform::Image moved(p.width, p.height);
         // Copies each row one pixel lower. The glyph's last row falls off the 14-pixel picture.
         for (int y = 0; y + 1 < p.height; ++y) {
           for (int x = 0; x < p.width; ++x) moved.set(x, y + 1, p.at(x, y));
         }
         p = moved;
       }},
      {"a letter in two colours", false,
       [](platform::Image& p) {
         draw_text(p, "A", 0, 1, 14);
         for (int y = 0; y < 14; ++y) {
           for (int x = 8; x < 12; ++x) {
             // Only the glyph's pixels in x 8 to 11, the left half of its cell, change colour.
             if (p.at(x, y) == kText) p.set(x, y, kLine);
           }
         }
       }},
      {"a box-drawing line", false, [](platform::Image& p) { draw_text(p, "\xC4", 0, 1, 14); }},
      {"a diagonal", false, [](platform::Image& p) { draw_segment(p, 8, 0, 15, 13); }},
      {"nothing", false, [](platform::Image&) {}},
  };
  for (const Case& c : cases) {
    platform::Image picture(24, 14);
    c.draw(picture);
    // Every case draws into the cell that starts at x 8 of a 24 x 14 picture, with glyphs 14 rows
    // high.
    EXPECT_EQ(host::is_text_cell(picture, 8, 0, 14, 0), c.text) << c.what;
  }
}

}  // namespace
