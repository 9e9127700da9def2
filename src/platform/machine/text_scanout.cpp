/*
 * Draws the 80 x 25 text page into an RGB image, cell by cell. Each cell's glyph is taken from the
 * 8 x 14 font and its colours from the attribute byte. The cell under the pointer gets a flipped
 * attribute first.
 */
#include "platform/machine/text_scanout.h"

#include "platform/machine/fonts.h"
#include "platform/machine/palette.h"

namespace platform {

namespace {

constexpr const VideoMode& kTextRow = known_mode(kTextMode80x25);
// Derived from the mode row: 640 pixels over 80 columns gives 8.
constexpr int kGlyphWidth = kTextRow.width / kTextRow.columns;
constexpr int kGlyphHeight = kTextRow.cell_lines;
// Flips foreground bits 0-2 and background bits 4-6, keeping intensity and blink: 07h becomes 70h.
constexpr uint8_t kPointerMask = 0x77;

void put_pixel(uint8_t* at, Rgb c) {
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
}

void draw_cell(Image& image, int column, int row, uint8_t code, uint8_t attribute) {
  Rgb foreground = kStandardColors[attribute & 0x0F];
  // Only three bits are used for the background, so the blink bit never changes the colour.
  Rgb background = kStandardColors[(attribute >> 4) & 0x07];
  const uint8_t* glyph = kFont8x14[code];
  size_t row_bytes = static_cast<size_t>(image.width) * 3;
  uint8_t* line = image.rgb.data() + static_cast<size_t>(row * kGlyphHeight) * row_bytes +
                  static_cast<size_t>(column * kGlyphWidth) * 3;
  for (int y = 0; y < kGlyphHeight; ++y, line += row_bytes) {
    uint8_t bits = glyph[y];
    // Bit 7 of a glyph row is the leftmost pixel.
    for (int x = 0; x < kGlyphWidth; ++x) put_pixel(line + x * 3, (bits & (0x80 >> x)) ? foreground : background);
  }
}

}  // namespace

Image render_text_screen(const uint8_t* text, std::optional<TextCell> pointer) {
  Image image(kTextScreenWidth, kTextScreenHeight);
  for (int row = 0; row < kTextRow.rows; ++row) {
    for (int column = 0; column < kTextRow.columns; ++column) {
      // Cells are two bytes each, row after row: row 1, column 2 starts at byte (80 + 2) * 2 =
      // 164.
      const uint8_t* cell = text + (row * kTextRow.columns + column) * 2;
      uint8_t attribute = cell[1];
      if (pointer && pointer->column == column && pointer->row == row) attribute ^= kPointerMask;
      draw_cell(image, column, row, cell[0], attribute);
    }
  }
  return image;
}

}  // namespace platform
