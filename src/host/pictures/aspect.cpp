/*
 * Scales pictures by nearest-source sampling: scaled_size picks the output size, each output
 * column and row is tied to the native index it copies, and a ScaleMap holds those tables with the
 * canvas and the picture's offset in it. scale_into fills an RGB image from a map.
 */
#include "host/pictures/aspect.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host {

PictureSize scaled_size(int native_width, int native_height, Aspect aspect, int scale) {
  // A scale below one counts as one.
  scale = std::max(scale, 1);
  if (aspect == Aspect::native || native_width <= 0 || native_height <= 0) {
    return {native_width * scale, native_height * scale};
  }
  // Widths under 640 are doubled and the height follows at 4:3 before scaling, so 320 x 200 at
  // scale 2 gives 640 x 480, then 1280 x 960.
  const int width = native_width < 640 ? native_width * 2 : native_width;
  return {width * scale, width * 3 / 4 * scale};
}

namespace {

// The source index under the centre of each of n output indices, for a
// source of m.
std::vector<int> sources_under_centres(int n, int m) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // Output i's centre lies at (2i+1)/2n of the range, computed in 64 bits; with n 480 and m 200,
    // output 2 gives 1000/960, source 1.
    sources[static_cast<std::size_t>(i)] =
        static_cast<int>((2 * static_cast<long long>(i) + 1) * m / (2 * static_cast<long long>(n)));
  }
  return sources;
}

bool counts_up_from_zero(const std::vector<int>& sources) {
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] != static_cast<int>(i)) return false;
  }
  return true;
}

}  // namespace

std::vector<int> spread_sources(Span source, int n) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(n, 0)));
  const long long s = std::max(source.size(), 1);
  for (int x = 0; x < n; ++x) {
    // The one i with floor(i*n/S) <= x < floor((i+1)*n/S).
    sources[static_cast<std::size_t>(x)] = source.first + static_cast<int>(((x + 1LL) * s - 1) / n);
  }
  return sources;
}

ScaleMap::ScaleMap(int native_width, int native_height, Aspect aspect, int scale)
    : size_(scaled_size(native_width, native_height, aspect, scale)),
      canvas_(size_),
      identity_(size_.width == native_width && size_.height == native_height),
      columns_identity_(size_.width == native_width),
      source_x_(sources_under_centres(size_.width, native_width)),
      source_y_(sources_under_centres(size_.height, native_height)) {}

ScaleMap::ScaleMap(std::vector<int> source_x, std::vector<int> source_y, PictureSize canvas, int left, int top)
    : size_{static_cast<int>(source_x.size()), static_cast<int>(source_y.size())},
      canvas_(canvas),
      left_(left),
      top_(top),
      columns_identity_(counts_up_from_zero(source_x)),
      source_x_(std::move(source_x)),
      source_y_(std::move(source_y)) {
  // This reads source_y_, as source_y has been moved into it; a border rules out identity even
  // when both tables count up.
  identity_ = columns_identity_ && counts_up_from_zero(source_y_) && !has_border();
}

Span ScaleMap::output_span(const std::vector<int>& sources, Span source) {
  // The table must be nondecreasing: tables 0,0,1,1,1 and source span 1 to 2 give outputs 2 to 5.
  const auto first = std::lower_bound(sources.begin(), sources.end(), source.first);
  const auto end = std::lower_bound(first, sources.end(), source.end);
  return {static_cast<int>(first - sources.begin()), static_cast<int>(end - sources.begin())};
}

platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale) {
  const ScaleMap map(native.width, native.height, aspect, scale);
  if (map.is_identity()) return native;
  platform::Image out;
  scale_into(native, map, out);
  return out;
}

// A row like the one above it is copied whole: at 4:3 most rows are.  The
// border is black, and is cleared only when the canvas is new.
void scale_into(const platform::Image& native, const ScaleMap& map, platform::Image& out) {
  const PictureSize canvas = map.canvas();
  if (out.width != canvas.width || out.height != canvas.height) out = platform::Image(canvas.width, canvas.height);
  const std::size_t canvas_bytes = static_cast<std::size_t>(canvas.width) * 3;
  const std::size_t row_bytes = static_cast<std::size_t>(map.size().width) * 3;
  const std::size_t left_bytes = static_cast<std::size_t>(map.left()) * 3;
  for (int y = 0; y < map.size().height; ++y) {
    uint8_t* row = out.rgb.data() + static_cast<std::size_t>(y + map.top()) * canvas_bytes + left_bytes;
    // A row with the same source as the one above copies that already-filled output row.
    if (y > 0 && map.source_y(y) == map.source_y(y - 1)) {
      std::memcpy(row, row - canvas_bytes, row_bytes);
      continue;
    }
    const uint8_t* source = native.rgb.data() + static_cast<std::size_t>(map.source_y(y)) *
                                                    static_cast<std::size_t>(native.width) * 3;
    if (map.columns_identity()) {
      std::memcpy(row, source, row_bytes);
      continue;
    }
    // Otherwise each output pixel copies the three RGB bytes of its source column.
    for (int x = 0; x < map.size().width; ++x) {
      std::memcpy(row + static_cast<std::size_t>(x) * 3, source + static_cast<std::size_t>(map.source_x(x)) * 3, 3);
    }
  }
}

}  // namespace host
