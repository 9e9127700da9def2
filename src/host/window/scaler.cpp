#include "host/window/scaler.h"

#include <algorithm>
#include <cstring>

namespace host::window {

namespace {

constexpr uint32_t kWeightOne = 256;

// Both pixels weighed per channel: `weight` of `b` out of 256.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t keep = kWeightOne - weight;
  uint32_t red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8;
  uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8;
  return (red_blue & 0xFF00FFu) | (green & 0x00FF00u);
}

inline uint32_t native_pixel(const uint8_t* rgb) {
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

}  // namespace

Box plan_picture(int native_width, int native_height, int area_width, int area_height, Scaling scaling) {
  Box fit = live::fit_four_by_three(area_width, area_height);
  if (native_width <= 0 || native_height <= 0) return fit;
  int copies = fit.height / native_height;
  // At fewer copies the 4:3 picture would be narrower than the mode, and
  // columns would be lost: CGA's 640 x 200 needs three.
  int fewest = std::max(1, (native_width * 3 + native_height * 4 - 1) / (native_height * 4));
  bool integer = scaling == Scaling::integer || (scaling == Scaling::automatic && copies >= 2);
  if (!integer || copies < fewest) return fit;
  int height = native_height * copies;
  int width = std::min((height * 4 + 1) / 3, area_width);
  return {(area_width - width) / 2, (area_height - height) / 2, width, height};
}

Box minimum_area(int native_width, int native_height) {
  int width = std::max(native_width, (native_height * 4 + 2) / 3);
  int height = std::max(native_height, (width * 3 + 3) / 4);
  return {0, 0, width, height};
}

// Each output pixel takes the source pixel it starts in; where the edge to
// the next source pixel falls inside it, that one is blended in by the share
// of the output pixel it covers.  This is nearest neighbour to an integer
// intermediate of any size followed by a linear (area) step, worked out once
// per axis: whole pixels everywhere but at most one pixel at each edge.
std::vector<AxisTap> sharp_axis(int native_length, int out_length) {
  std::vector<AxisTap> taps(static_cast<size_t>(std::max(out_length, 0)));
  if (native_length <= 0 || out_length <= 0) return taps;
  const int64_t n = native_length;
  const int64_t out = out_length;
  for (int64_t i = 0; i < out; ++i) {
    AxisTap& tap = taps[static_cast<size_t>(i)];
    int64_t first = i * n / out;
    tap.first = tap.second = static_cast<int>(first);
    // Positions times n * out: the edge after `first`, the output pixel's end.
    int64_t edge = (first + 1) * out;
    int64_t end = (i + 1) * n;
    if (edge >= end || first + 1 >= n) continue;
    auto weight = static_cast<uint32_t>(((end - edge) * kWeightOne + n / 2) / n);
    if (weight == 0) continue;
    tap.second = static_cast<int>(first + 1);
    tap.weight = std::min(weight, kWeightOne);
  }
  return taps;
}

void PictureScaler::retable(const platform::Image& native, int out_width, int out_height) {
  columns_ = sharp_axis(native.width, out_width);
  rows_ = sharp_axis(native.height, out_height);
  out_width_ = out_width;
  out_height_ = out_height;
  wide_rows_.assign(static_cast<size_t>(out_width) * static_cast<size_t>(std::max(native.height, 0)), 0);
}

std::vector<bool> PictureScaler::changed_rows(const platform::Image& native, bool everything) {
  std::vector<bool> changed(static_cast<size_t>(native.height), true);
  const size_t row_bytes = static_cast<size_t>(native.width) * 3;
  bool comparable = !everything && previous_.width == native.width && previous_.height == native.height;
  size_t first_byte = comparable ? row_bytes : 0;
  size_t last_byte = comparable ? 0 : row_bytes;
  for (int y = 0; comparable && y < native.height; ++y) {
    const uint8_t* now = &native.rgb[static_cast<size_t>(y) * row_bytes];
    const uint8_t* before = &previous_.rgb[static_cast<size_t>(y) * row_bytes];
    bool differs = std::memcmp(now, before, row_bytes) != 0;
    changed[static_cast<size_t>(y)] = differs;
    if (!differs) continue;
    size_t first = 0;
    while (now[first] == before[first]) ++first;
    size_t last = row_bytes;
    while (now[last - 1] == before[last - 1]) --last;
    first_byte = std::min(first_byte, first);
    last_byte = std::max(last_byte, last);
  }
  previous_ = native;
  note_changed_columns(static_cast<int>(first_byte / 3), static_cast<int>((last_byte + 2) / 3));
  return changed;
}

// Native columns [first, last) as the output columns that show any of them.
void PictureScaler::note_changed_columns(int first_native, int last_native) {
  changed_columns_ = {0, 0};
  if (first_native >= last_native) return;
  int x = 0;
  while (x < out_width_ && columns_[static_cast<size_t>(x)].second < first_native) ++x;
  int end = out_width_;
  while (end > x && columns_[static_cast<size_t>(end - 1)].first >= last_native) --end;
  changed_columns_ = {x, end};
}

void PictureScaler::scale_row(const platform::Image& native, int y, uint32_t* to) const {
  const uint8_t* row = native.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(native.width) * 3;
  for (int x = 0; x < out_width_; ++x) {
    const AxisTap& tap = columns_[static_cast<size_t>(x)];
    uint32_t first = native_pixel(row + static_cast<size_t>(tap.first) * 3);
    to[x] = tap.weight == 0 ? first : blend(first, native_pixel(row + static_cast<size_t>(tap.second) * 3), tap.weight);
  }
}

std::vector<RowSpan> PictureScaler::scale(const platform::Image& native, int out_width, int out_height, uint32_t* out,
                                          int pitch_pixels, bool everything) {
  std::vector<RowSpan> spans;
  if (native.width <= 0 || native.height <= 0 || out_width <= 0 || out_height <= 0) return spans;
  if (out_width != out_width_ || out_height != out_height_ || previous_.width != native.width ||
      previous_.height != native.height) {
    retable(native, out_width, out_height);
    everything = true;
  }
  std::vector<bool> changed = changed_rows(native, everything);
  const size_t wide = static_cast<size_t>(out_width);
  for (int y = 0; y < native.height; ++y) {
    if (changed[static_cast<size_t>(y)]) scale_row(native, y, &wide_rows_[static_cast<size_t>(y) * wide]);
  }
  for (int y = 0; y < out_height; ++y) {
    const AxisTap& tap = rows_[static_cast<size_t>(y)];
    if (!changed[static_cast<size_t>(tap.first)] && !changed[static_cast<size_t>(tap.second)]) continue;
    const uint32_t* first = &wide_rows_[static_cast<size_t>(tap.first) * wide];
    uint32_t* to = out + static_cast<ptrdiff_t>(y) * pitch_pixels;
    if (tap.weight == 0) {
      std::memcpy(to, first, wide * sizeof(uint32_t));
    } else {
      const uint32_t* second = &wide_rows_[static_cast<size_t>(tap.second) * wide];
      for (size_t x = 0; x < wide; ++x) to[x] = blend(first[x], second[x], tap.weight);
    }
    if (!spans.empty() && spans.back().last == y) ++spans.back().last;
    else spans.push_back({y, y + 1});
  }
  return spans;
}

}  // namespace host::window
