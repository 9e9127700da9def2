#include "host/pictures/aspect.h"

#include <algorithm>
#include <cstring>

namespace host {

PictureSize scaled_size(int native_width, int native_height, Aspect aspect, int scale) {
  scale = std::max(scale, 1);
  if (aspect == Aspect::native || native_width <= 0 || native_height <= 0) {
    return {native_width * scale, native_height * scale};
  }
  const int width = native_width < 640 ? native_width * 2 : native_width;
  return {width * scale, width * 3 / 4 * scale};
}

namespace {

// The source index under the centre of each of n output indices, for a
// source of m.
std::vector<int> sources_under_centres(int n, int m) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    sources[static_cast<std::size_t>(i)] =
        static_cast<int>((2 * static_cast<long long>(i) + 1) * m / (2 * static_cast<long long>(n)));
  }
  return sources;
}

}  // namespace

ScaleMap::ScaleMap(int native_width, int native_height, Aspect aspect, int scale)
    : size_(scaled_size(native_width, native_height, aspect, scale)),
      identity_(size_.width == native_width && size_.height == native_height),
      source_x_(sources_under_centres(size_.width, native_width)),
      source_y_(sources_under_centres(size_.height, native_height)) {}

Span ScaleMap::output_span(const std::vector<int>& sources, Span source) {
  const auto first = std::lower_bound(sources.begin(), sources.end(), source.first);
  const auto end = std::lower_bound(first, sources.end(), source.end);
  return {static_cast<int>(first - sources.begin()), static_cast<int>(end - sources.begin())};
}

// A row like the one above it is copied whole: at 4:3 most rows are.
platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale) {
  const ScaleMap map(native.width, native.height, aspect, scale);
  if (map.is_identity()) return native;
  platform::Image out(map.size().width, map.size().height);
  const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 3;
  for (int y = 0; y < out.height; ++y) {
    uint8_t* row = out.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
    if (y > 0 && map.source_y(y) == map.source_y(y - 1)) {
      std::memcpy(row, row - row_bytes, row_bytes);
      continue;
    }
    const uint8_t* source = native.rgb.data() + static_cast<std::size_t>(map.source_y(y)) *
                                                    static_cast<std::size_t>(native.width) * 3;
    for (int x = 0; x < out.width; ++x) {
      std::memcpy(row + static_cast<std::size_t>(x) * 3, source + static_cast<std::size_t>(map.source_x(x)) * 3, 3);
    }
  }
  return out;
}

}  // namespace host
