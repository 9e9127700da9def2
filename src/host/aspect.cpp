/*
 * Scales a native picture to a 4:3 or whole-factor size by nearest neighbour. scaled_size fixes
 * the output size, and scale_picture fills it by building each output row from the source row
 * under its centre.
 */
#include "host/aspect.h"

#include <algorithm>
#include <cstring>

namespace host {

PictureSize scaled_size(int native_width, int native_height, Aspect aspect, int scale) {
  // A scale of zero or less counts as 1.
  scale = std::max(scale, 1);
  if (aspect == Aspect::native || native_width <= 0 || native_height <= 0) {
    return {native_width * scale, native_height * scale};
  }
  // 320 x 200 becomes 640 x 480, and 720 x 348 becomes 720 x 540.
  const int width = native_width < 640 ? native_width * 2 : native_width;
  return {width * scale, width * 3 / 4 * scale};
}

namespace {

// The source index under the centre of output index i of n, for a source of m.
int source_index(int i, int n, int m) {
  // Centre (i + 0.5) x m / n in integers, widened so large sizes cannot overflow; n = 480, m = 200
  // gives rows 0, 0, 1 for i = 0, 1, 2.
  return static_cast<int>((2 * static_cast<long long>(i) + 1) * m / (2 * static_cast<long long>(n)));
}

}  // namespace

platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale) {
  const PictureSize size = scaled_size(native.width, native.height, aspect, scale);
  if (size.width == native.width && size.height == native.height) {
    return native;
  }
  platform::Image out(size.width, size.height);
  std::vector<uint8_t> row(static_cast<std::size_t>(size.width) * 3);
  int built_from = -1;
  for (int y = 0; y < size.height; ++y) {
    const int sy = source_index(y, size.height, native.height);
    // Consecutive output rows with the same source row reuse the built row; -1 forces the first
    // build.
    if (sy != built_from) {
      for (int x = 0; x < size.width; ++x) {
        const int sx = source_index(x, size.width, native.width);
        const std::size_t from = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(native.width) + static_cast<std::size_t>(sx)) * 3;
        std::memcpy(&row[static_cast<std::size_t>(x) * 3], &native.rgb[from], 3);
      }
      built_from = sy;
    }
    std::memcpy(&out.rgb[static_cast<std::size_t>(y) * row.size()], row.data(), row.size());
  }
  return out;
}

}  // namespace host
