/*
 * Thins a point cloud to what one arena holds. Repeated dots on one vertex are first reduced to
 * one each. A search over grid fineness then finds the finest cubic grid on the cloud's box whose
 * occupied cells number no more than the limit, keeping the first dot of each cell. Because each
 * pass keeps dots in their order, the same dots always give the same sample.
 */
#include "convert/core/dot_sample.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "convert/core/budget.h"

namespace convert {

namespace {

// Each step halves the gap between the two cell counts, measured as an exponent: 21 halved 24
// times.
constexpr int kSearchSteps = 24;

struct Box {
  Point3 low{};
  Point3 size{};
};

Box box_of(const Mesh& mesh, const std::vector<Dot>& dots) {
  Point3 low = mesh.positions[dots[0].vertex], high = low;
  for (const Dot& d : dots) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], mesh.positions[d.vertex][i]);
      high[i] = std::max(high[i], mesh.positions[d.vertex][i]);
    }
  }
  return {low, {high[0] - low[0], high[1] - low[1], high[2] - low[2]}};
}

// Packs three 21-bit cell indices into one 63-bit key. On an axis with no extent every point falls
// in cell 0. The clamp puts the box's far side in the last cell: with t = 1 and 8 cells a side, 8
// becomes 7.
uint64_t cell_of(const Point3& p, const Box& box, double cells_per_side) {
  uint64_t key = 0;
  for (int i = 0; i < 3; ++i) {
    const double t = box.size[i] > 0 ? (double(p[i]) - box.low[i]) / box.size[i] : 0.0;
    const auto cell = static_cast<uint64_t>(std::clamp(t * cells_per_side, 0.0, cells_per_side - 1.0));
    key = key * 2097152u + cell;  // 21 bits an axis
  }
  return key;
}

// The first dot of each occupied cell, in the dots' order.
std::vector<Dot> one_per_cell(const Mesh& mesh, const std::vector<Dot>& dots, const Box& box, double cells_per_side) {
  std::unordered_set<uint64_t> taken;
  taken.reserve(dots.size());
  std::vector<Dot> kept;
  for (const Dot& d : dots) {
    if (taken.insert(cell_of(mesh.positions[d.vertex], box, cells_per_side)).second) kept.push_back(d);
  }
  return kept;
}

// Keeps the first dot on each vertex, with its colour; later dots on the same vertex are dropped.
std::vector<Dot> distinct(const std::vector<Dot>& dots, size_t vertices) {
  std::vector<bool> seen(vertices, false);
  std::vector<Dot> out;
  for (const Dot& d : dots) {
    if (!seen[d.vertex]) out.push_back(d);
    seen[d.vertex] = true;
  }
  return out;
}

}  // namespace

// 18 bytes a dot gives a first guess, which is lowered one at a time until a model of that many
// vertices and twice as many strokes fits.
size_t dots_that_fit(uint32_t arena_bytes) {
  size_t most = arena_bytes / 18;
  while (most > 0 && model_bytes(most, 2 * most) > arena_bytes) --most;
  return most;
}

bool sample_dots(Mesh& mesh, size_t most) {
  if (mesh.dots.size() <= most) return false;
  std::vector<Dot> dots = distinct(mesh.dots, mesh.positions.size());
  if (dots.size() <= most) return false;
  std::vector<Dot> best;
  // A limit of 0 leaves no dots and still reports that some were dropped.
  if (most > 0) {
    const Box box = box_of(mesh, dots);
    // The finest grid whose occupied cells still fit, found by halving the
    // range of cells a side (a power of two cells a side at most 2^21).
    double fewer = 1.0, more = 2097152.0;
    for (int step = 0; step < kSearchSteps; ++step) {
      // The geometric mean of the two bounds bisects the exponent rather than the count.
      const double cells = std::sqrt(fewer * more);
      std::vector<Dot> kept = one_per_cell(mesh, dots, box, cells);
      if (kept.size() <= most) {
        fewer = cells;
        best = std::move(kept);
      } else {
        more = cells;
      }
    }
    // When no grid tried was coarse enough, the first dot alone is kept.
    if (best.empty()) best.push_back(dots[0]);
  }
  mesh.dots = std::move(best);
  return true;
}

}  // namespace convert
