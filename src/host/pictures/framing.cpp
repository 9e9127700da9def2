#include "host/pictures/framing.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

std::vector<int> sources_of(const ScaleMap& map, Span outputs, bool columns) {
  std::vector<int> sources;
  sources.reserve(static_cast<std::size_t>(outputs.size()));
  for (int i = outputs.first; i < outputs.end; ++i) sources.push_back(columns ? map.source_x(i) : map.source_y(i));
  return sources;
}

std::vector<int> repeated(const std::vector<int>& sources, int factor) {
  std::vector<int> out;
  out.reserve(sources.size() * static_cast<std::size_t>(factor));
  for (int source : sources) out.insert(out.end(), static_cast<std::size_t>(factor), source);
  return out;
}

int even_above(int n) { return n + (n & 1); }

// The whole factor that brings `lines` to at least min_lines, unless a side
// would pass max_side (then the largest that keeps both within it).
int video_factor(PictureSize picture, const Framing& framing) {
  if (framing.min_lines <= 0 || picture.height <= 0) return 1;
  int factor = std::max(1, (framing.min_lines + picture.height - 1) / picture.height);
  if (framing.max_side > 0) {
    const int longest = std::max(picture.width, picture.height);
    factor = std::min(factor, std::max(1, framing.max_side / std::max(longest, 1)));
  }
  return factor;
}

}  // namespace

PictureSize fit_inside(PictureSize shape, PictureSize room) {
  const long long w = std::max(shape.width, 1);
  const long long h = std::max(shape.height, 1);
  if (room.width * h <= room.height * w) {
    const long long height = (2LL * room.width * h + w) / (2 * w);
    return {room.width, static_cast<int>(std::clamp<long long>(height, 1, room.height))};
  }
  const long long width = (2LL * room.height * w + h) / (2 * h);
  return {static_cast<int>(std::clamp<long long>(width, 1, room.width)), room.height};
}

// A cut picture keeps the very pixels the whole picture gives its box: the
// box's run of the uncut picture's columns and rows.  Fitted into a size,
// the box spreads over the fitted picture directly from the native pixels,
// so no pixel is resampled twice.
ScaleMap frame_map(int native_width, int native_height, const Framing& framing) {
  const Box box = framing.box.value_or(Box{{0, native_width}, {0, native_height}});
  if (framing.size) {
    const ScaleMap unit(native_width, native_height, framing.aspect, 1);
    const PictureSize shape{unit.columns_from(box.columns).size(), unit.rows_from(box.rows).size()};
    const PictureSize room = *framing.size;
    const PictureSize fitted = fit_inside(shape, room);
    return ScaleMap(spread_sources(box.columns, fitted.width), spread_sources(box.rows, fitted.height), room,
                    (room.width - fitted.width) / 2, (room.height - fitted.height) / 2);
  }
  const ScaleMap whole(native_width, native_height, framing.aspect, framing.scale);
  if (!framing.box && framing.min_lines <= 0 && !framing.even) return whole;
  std::vector<int> xs = sources_of(whole, whole.columns_from(box.columns), true);
  std::vector<int> ys = sources_of(whole, whole.rows_from(box.rows), false);
  const int factor = video_factor({static_cast<int>(xs.size()), static_cast<int>(ys.size())}, framing);
  if (factor > 1) {
    xs = repeated(xs, factor);
    ys = repeated(ys, factor);
  }
  PictureSize canvas{static_cast<int>(xs.size()), static_cast<int>(ys.size())};
  if (framing.even) canvas = {even_above(canvas.width), even_above(canvas.height)};
  return ScaleMap(std::move(xs), std::move(ys), canvas, 0, 0);
}

}  // namespace host
