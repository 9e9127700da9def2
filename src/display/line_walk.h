// The line walk every rasteriser shares: Bresenham's stepping from the left
// end along the longer axis, with the part of a line off the drawing surface
// cut away exactly.  A surface supplies width(), height(), start(x, y),
// right(), row(up) and plot(); the walk decides which pixels are set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace korvantise {

// One line as the walk sees it: the first pixel to set, the pixels after
// it, and the error term there.  `major` is D and `minor` d.
struct LineWalk {
  int32_t x = 0;
  int32_t y = 0;
  int32_t steps = 0;
  int32_t major = 0;
  int32_t minor = 0;
  int32_t error = 0;
  bool x_major = true;
  bool upward = false;
};

// The walk's set-up: from the left end, along the longer axis, e := -D.
// Differences are taken in 32 bits, so far-apart end points cannot overflow.
inline LineWalk plan_walk(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  LineWalk walk;
  int32_t dx = x2 - x1;
  int32_t dy = y2 - y1;
  walk.upward = dy < 0;
  if (walk.upward) dy = -dy;
  walk.x_major = dy <= dx;
  walk.major = walk.x_major ? dx : dy;
  walk.minor = walk.x_major ? dy : dx;
  walk.x = x1;
  walk.y = y1;
  walk.steps = walk.major;
  walk.error = -walk.major;
  return walk;
}

// Where pixel i of the unclipped walk lies: major offset i, minor offset
// the exact d i / D rounded, a half away from the start.
struct WalkGeometry {
  const LineWalk& walk;
  int64_t minor_offset(int64_t i) const {
    if (walk.major == 0) return 0;
    return (2 * walk.minor * i + walk.major) / (2 * static_cast<int64_t>(walk.major));
  }
  int64_t x(int64_t i) const { return walk.x + (walk.x_major ? i : minor_offset(i)); }
  int64_t y(int64_t i) const {
    int64_t along = walk.x_major ? minor_offset(i) : i;
    return walk.upward ? walk.y - along : walk.y + along;
  }
};

// The first i in [0, last + 1] at which a non-decreasing g(i) reaches a.
template <class G>
int64_t first_reaching(G g, int64_t a, int64_t last) {
  int64_t low = 0;
  int64_t high = last + 1;
  while (low < high) {
    int64_t middle = low + (high - low) / 2;
    if (g(middle) >= a) high = middle;
    else low = middle + 1;
  }
  return low;
}

// The part of the walk on a width x height surface.  When both end points
// lie on it the walk is returned as it is; otherwise it starts at the first
// pixel on the surface with the error term the full walk has there, and ends
// at the last.  x and y both move monotonically along the walk, so the
// pixels on the surface are one run.
inline std::optional<LineWalk> clip_walk(LineWalk walk, int32_t width, int32_t height) {
  WalkGeometry at{walk};
  auto on_surface = [&](int64_t i) { return at.x(i) >= 0 && at.x(i) < width && at.y(i) >= 0 && at.y(i) < height; };
  int64_t last = walk.steps;
  if (on_surface(0) && on_surface(last)) return walk;
  if (width <= 0 || height <= 0) return std::nullopt;
  auto x = [&](int64_t i) { return at.x(i); };
  auto rows = [&](int64_t i) { return walk.upward ? -at.y(i) : at.y(i); };
  int64_t rows_first = walk.upward ? -(height - 1) : 0;
  int64_t rows_last = walk.upward ? 0 : height - 1;
  int64_t first = std::max(first_reaching(x, 0, last), first_reaching(rows, rows_first, last));
  int64_t end = std::min(first_reaching(x, width, last), first_reaching(rows, rows_last + 1, last)) - 1;
  if (first > end) return std::nullopt;
  LineWalk part = walk;
  part.x = static_cast<int32_t>(at.x(first));
  part.y = static_cast<int32_t>(at.y(first));
  part.steps = static_cast<int32_t>(end - first);
  part.error = static_cast<int32_t>(-walk.major + 2 * walk.minor * first - 2 * walk.major * at.minor_offset(first));
  return part;
}

// The stepped walk: the start address once, then only additions, a sign
// test and mask rotations per pixel.
template <class Surface>
void run_walk(Surface& surface, const LineWalk& walk) {
  surface.start(static_cast<int16_t>(walk.x), static_cast<int16_t>(walk.y));
  int32_t error = walk.error;
  for (int32_t i = 0; i < walk.steps; ++i) {
    surface.plot();
    if (walk.x_major) surface.right();
    else surface.row(walk.upward);
    error += 2 * walk.minor;
    if (error >= 0) {
      if (walk.x_major) surface.row(walk.upward);
      else surface.right();
      error -= 2 * walk.major;
    }
  }
  surface.plot();
}

template <class Surface>
void walk_line(Surface& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (auto walk = clip_walk(plan_walk(x1, y1, x2, y2), surface.width(), surface.height())) run_walk(surface, *walk);
}

}  // namespace korvantise
