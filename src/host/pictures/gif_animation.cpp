#include "host/pictures/gif_animation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host {

namespace {

bool rows_equal(const platform::Image& a, const platform::Image& b, int y) {
  const std::size_t row_bytes = static_cast<std::size_t>(a.width) * 3;
  const std::size_t at = static_cast<std::size_t>(y) * row_bytes;
  return std::memcmp(a.rgb.data() + at, b.rgb.data() + at, row_bytes) == 0;
}

// Widens [left, end) to hold the pixels in which row y of a and b differ;
// only the bytes outside the span so far are looked at.
void widen_to_row(const platform::Image& a, const platform::Image& b, int y, int& left, int& end) {
  const std::size_t row_bytes = static_cast<std::size_t>(a.width) * 3;
  const uint8_t* p = a.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
  const uint8_t* q = b.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
  const std::size_t left_bytes = static_cast<std::size_t>(left) * 3;
  std::size_t i = 0;
  while (i < left_bytes && p[i] == q[i]) ++i;
  if (i < left_bytes) left = static_cast<int>(i / 3);
  const std::size_t end_bytes = static_cast<std::size_t>(end) * 3;
  std::size_t j = row_bytes;
  while (j > end_bytes && p[j - 1] == q[j - 1]) --j;
  if (j > end_bytes) end = static_cast<int>((j - 1) / 3) + 1;
}

}  // namespace

PixelRect changed_rect(const platform::Image& before, const platform::Image& after) {
  int top = 0;
  while (top < after.height && rows_equal(before, after, top)) ++top;
  if (top == after.height) return {};
  int bottom = after.height - 1;
  while (rows_equal(before, after, bottom)) --bottom;
  int left = after.width;
  int end = 0;
  for (int y = top; y <= bottom; ++y) {
    if (!rows_equal(before, after, y)) widen_to_row(before, after, y, left, end);
  }
  return {left, top, end - left, bottom - top + 1};
}

bool GifAnimation::open(std::FILE* stream, const std::string& name, const ScaleMap& map, int native_width,
                        int native_height, const std::vector<platform::Rgb>& colors, bool animated, int delay_cs,
                        std::string& error) {
  name_ = name;
  map_ = map;
  index_ = ColorIndex(colors);
  previous_ = platform::Image(native_width, native_height);
  started_ = false;
  return gif_.open(stream, name, map.canvas().width, map.canvas().height, colors, animated, delay_cs, error);
}

// A picture like the one before still needs a frame, to keep its time on
// screen: one unchanged pixel.  The source rectangle is then taken back
// from the output one, as a cut picture leaves part of a change unshown.
bool GifAnimation::add(platform::Image native, std::string& error) {
  if (native.width != previous_.width || native.height != previous_.height) {
    error = name_ + ": a frame of another size";
    return false;
  }
  const PixelRect changed = started_ ? changed_rect(previous_, native) : PixelRect{0, 0, native.width, native.height};
  const Span columns = map_.columns_from({changed.left, changed.left + changed.width});
  const Span rows = map_.rows_from({changed.top, changed.top + changed.height});
  PixelRect out{columns.first, rows.first, columns.size(), rows.size()};
  if (changed.empty() || out.empty()) out = {0, 0, 1, 1};
  const int source_left = map_.source_x(out.left);
  const int source_top = map_.source_y(out.top);
  const PixelRect source{source_left, source_top, map_.source_x(out.left + out.width - 1) - source_left + 1,
                         map_.source_y(out.top + out.height - 1) - source_top + 1};
  const bool first = !started_;
  previous_ = std::move(native);
  started_ = true;
  if (first && map_.has_border()) return add_bordered(source, out, error);
  scale_indices(previous_, source, out, patch_, static_cast<std::size_t>(out.width));
  return gif_.add_patch({out.left + map_.left(), out.top + map_.top(), out.width, out.height}, patch_, error);
}

// The first frame covers the canvas: the border in black, the picture in it.
bool GifAnimation::add_bordered(const PixelRect& source, const PixelRect& out, std::string& error) {
  const PictureSize canvas = map_.canvas();
  const uint8_t black_rgb[3] = {0, 0, 0};
  uint8_t black = 0;
  index_.index_row(black_rgb, 1, &black);
  const std::size_t stride = static_cast<std::size_t>(canvas.width);
  border_patch_.assign(stride * static_cast<std::size_t>(canvas.height), black);
  scale_indices(previous_, source, out, border_patch_,
                stride, static_cast<std::size_t>(map_.top()) * stride + static_cast<std::size_t>(map_.left()));
  return gif_.add_patch({0, 0, canvas.width, canvas.height}, border_patch_, error);
}

// The output rectangle `out` as palette indices into `into` (rows
// `stride` apart, from `at`), from the source rectangle `source` that it
// is scaled from.  Each source row is indexed once, straight into the
// output when the columns are not scaled; a repeated row is copied.
void GifAnimation::scale_indices(const platform::Image& native, const PixelRect& source, const PixelRect& out,
                                 std::vector<uint8_t>& into, std::size_t stride, std::size_t at) {
  const std::size_t out_width = static_cast<std::size_t>(out.width);
  const bool same_columns = map_.columns_identity();
  into.resize(std::max(into.size(), at + stride * static_cast<std::size_t>(out.height - 1) + out_width));
  source_row_.resize(static_cast<std::size_t>(source.width));
  for (int y = 0; y < out.height; ++y) {
    uint8_t* row = into.data() + at + static_cast<std::size_t>(y) * stride;
    const int source_y = map_.source_y(out.top + y);
    if (y > 0 && source_y == map_.source_y(out.top + y - 1)) {
      std::memcpy(row, row - stride, out_width);
      continue;
    }
    const std::size_t from = (static_cast<std::size_t>(source_y) * static_cast<std::size_t>(native.width) +
                              static_cast<std::size_t>(source.left)) * 3;
    index_.index_row(native.rgb.data() + from, source.width, same_columns ? row : source_row_.data());
    if (same_columns) continue;
    for (int x = 0; x < out.width; ++x) {
      row[x] = source_row_[static_cast<std::size_t>(map_.source_x(out.left + x) - source.left)];
    }
  }
}

}  // namespace host
