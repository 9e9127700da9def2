#include "host/pictures/model_box.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "platform/machine/fonts.h"

namespace host {

namespace {

constexpr int kCellWidth = 8;
using Glyph = std::array<uint8_t, 14>;

uint32_t color_at(const platform::Image& picture, int x, int y) {
  const platform::Rgb c = picture.at(x, y);
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// The glyphs that may be text: letters, digits, signs and the degree sign,
// not the shades, boxes and blocks (codes 176 to 223), whose glyphs are
// pieces of lines that a model's lines can draw as well.  Sorted, for a
// binary search.
std::vector<Glyph> text_glyphs(int rows) {
  std::vector<Glyph> glyphs;
  for (int code = 33; code < 255; ++code) {
    if (code == 127 || (code >= 176 && code <= 223)) continue;
    Glyph glyph{};
    for (int r = 0; r < rows; ++r) glyph[static_cast<size_t>(r)] = rows == 14 ? platform::kFont8x14[code][r] : platform::kFont8x8[code][r];
    if (glyph != Glyph{}) glyphs.push_back(glyph);
  }
  std::sort(glyphs.begin(), glyphs.end());
  return glyphs;
}

bool is_glyph(const Glyph& cell, int rows) {
  static const std::vector<Glyph> eight = text_glyphs(8);
  static const std::vector<Glyph> fourteen = text_glyphs(14);
  const std::vector<Glyph>& glyphs = rows == 14 ? fourteen : eight;
  return std::binary_search(glyphs.begin(), glyphs.end(), cell);
}

// The colour most of a picture is: a wireframe is mostly background.
uint32_t most_common_color(const platform::Image& picture) {
  std::unordered_map<uint32_t, int> counts;
  uint32_t best = 0;
  int best_count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int count = ++counts[color_at(picture, x, y)];
      if (count > best_count) {
        best_count = count;
        best = color_at(picture, x, y);
      }
    }
  }
  return best;
}

// Text rows: 14 pixels on the 350-line EGA mode, whose BIOS draws with the
// 8 x 14 font; 8 on every other mode (the CGA BIOS and the Hercules ROM
// font are 8 x 8).
int text_rows(const platform::Image& picture) { return picture.height == 350 ? 14 : 8; }

int margin(int side) { return std::max(2, (side * 4 + 99) / 100); }

}  // namespace

bool is_text_cell(const platform::Image& picture, int left, int top, int rows, uint32_t background) {
  Glyph cell{};
  std::optional<uint32_t> ink;
  for (int r = 0; r < rows; ++r) {
    for (int b = 0; b < kCellWidth; ++b) {
      const uint32_t color = color_at(picture, left + b, top + r);
      if (color == background) continue;
      if (ink && *ink != color) return false;
      ink = color;
      cell[static_cast<size_t>(r)] = static_cast<uint8_t>(cell[static_cast<size_t>(r)] | (0x80 >> b));
    }
  }
  return ink && is_glyph(cell, rows);
}

// Pixel by pixel, a cell at a time: a cell of text adds nothing, any other
// pixel unlike the background widens the box.  Pixels past the last whole
// cell are never text.
void ModelBox::add(const platform::Image& picture) {
  if (!background_) background_ = most_common_color(picture);
  width_ = picture.width;
  height_ = picture.height;
  const int rows = text_rows(picture);
  for (int top = 0; top < picture.height; top += rows) {
    for (int left = 0; left < picture.width; left += kCellWidth) {
      const int end_x = std::min(left + kCellWidth, picture.width);
      const int end_y = std::min(top + rows, picture.height);
      const bool whole = end_x - left == kCellWidth && end_y - top == rows;
      if (whole && is_text_cell(picture, left, top, rows, *background_)) continue;
      for (int y = top; y < end_y; ++y) {
        for (int x = left; x < end_x; ++x) {
          if (color_at(picture, x, y) == *background_) continue;
          left_ = seen_ ? std::min(left_, x) : x;
          top_ = seen_ ? std::min(top_, y) : y;
          right_ = seen_ ? std::max(right_, x) : x;
          bottom_ = seen_ ? std::max(bottom_, y) : y;
          seen_ = true;
        }
      }
    }
  }
}

std::optional<Box> ModelBox::box() const {
  if (!seen_) return std::nullopt;
  const int mx = margin(right_ - left_ + 1);
  const int my = margin(bottom_ - top_ + 1);
  return Box{{std::max(0, left_ - mx), std::min(width_, right_ + 1 + mx)},
             {std::max(0, top_ - my), std::min(height_, bottom_ + 1 + my)}};
}

}  // namespace host
