#include "convert/cluster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace convert {

namespace {

constexpr int kLevels = 10;  // grids of 2^0 to 2^10 cells a side
constexpr uint32_t kSide = 1u << kLevels;
constexpr uint32_t kUnset = std::numeric_limits<uint32_t>::max();

// The 10 bits of `x` moved to every third bit.
uint32_t spread(uint32_t x) {
  x &= kSide - 1;
  x = (x | x << 16) & 0x030000FFu;
  x = (x | x << 8) & 0x0300F00Fu;
  x = (x | x << 4) & 0x030C30C3u;
  x = (x | x << 2) & 0x09249249u;
  return x;
}

// Each used vertex as (cell << 32) | vertex, the cell a Z-order number on
// the finest grid, so that a cell of a coarser grid is a run of numbers.
std::vector<uint64_t> cell_entries(const std::vector<Point3>& positions, const std::vector<uint32_t>& used) {
  std::array<float, 3> low{}, high{};
  low.fill(std::numeric_limits<float>::max());
  high.fill(std::numeric_limits<float>::lowest());
  for (uint32_t v : used) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], positions[v][axis]);
      high[axis] = std::max(high[axis], positions[v][axis]);
    }
  }
  double side = 0.0;
  for (int axis = 0; axis < 3; ++axis) side = std::max(side, double{high[axis]} - low[axis]);
  const double scale = side > 0.0 && std::isfinite(side) ? kSide / side : 0.0;
  std::vector<uint64_t> entries;
  entries.reserve(used.size());
  for (uint32_t v : used) {
    uint32_t code = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const double cell = (double{positions[v][axis]} - low[axis]) * scale;
      code |= spread(static_cast<uint32_t>(std::clamp(cell, 0.0, double{kSide - 1}))) << axis;
    }
    entries.push_back(uint64_t{code} << 32 | v);
  }
  return entries;
}

// Sorted by cell, then by vertex: three stable passes of ten bits each.
void sort_by_cell(std::vector<uint64_t>& entries) {
  std::vector<uint64_t> other(entries.size());
  for (int shift = 32; shift < 32 + 3 * kLevels; shift += kLevels) {
    std::vector<uint32_t> start(kSide + 1, 0);
    for (uint64_t e : entries) ++start[((e >> shift) & (kSide - 1)) + 1];
    for (uint32_t d = 0; d < kSide; ++d) start[d + 1] += start[d];
    for (uint64_t e : entries) other[start[(e >> shift) & (kSide - 1)]++] = e;
    entries.swap(other);
  }
}

// The finest level (grid of 2^level cells a side) whose occupied cells are
// at most `most_cells`.  Two neighbours in cell order first part at the
// level where their cell numbers first differ, in the highest of their
// three-bit digits.
int finest_level(const std::vector<uint64_t>& sorted, size_t most_cells) {
  std::array<size_t, kLevels + 1> parted{};
  for (size_t i = 1; i < sorted.size(); ++i) {
    const uint32_t differ = static_cast<uint32_t>((sorted[i] ^ sorted[i - 1]) >> 32);
    if (differ != 0) ++parted[kLevels - (std::bit_width(differ) - 1) / 3];
  }
  size_t cells = sorted.empty() ? 0 : 1;
  int level = 0;
  for (int next = 1; next <= kLevels; ++next) {
    cells += parted[static_cast<size_t>(next)];
    if (cells > most_cells) break;
    level = next;
  }
  return level;
}

// The member of sorted[first, end) nearest the members' mean; the first of
// equals, so that the choice is the same on every run.
uint32_t nearest_to_mean(const std::vector<Point3>& positions, const std::vector<uint64_t>& sorted, size_t first,
                         size_t end) {
  std::array<double, 3> mean{0, 0, 0};
  for (size_t i = first; i < end; ++i) {
    for (int axis = 0; axis < 3; ++axis) mean[axis] += positions[static_cast<uint32_t>(sorted[i])][axis];
  }
  for (double& m : mean) m /= static_cast<double>(end - first);
  uint32_t best = static_cast<uint32_t>(sorted[first]);
  double best_distance = std::numeric_limits<double>::infinity();
  for (size_t i = first; i < end; ++i) {
    const Point3& p = positions[static_cast<uint32_t>(sorted[i])];
    double distance = 0.0;
    for (int axis = 0; axis < 3; ++axis) distance += (p[axis] - mean[axis]) * (p[axis] - mean[axis]);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<uint32_t>(sorted[i]);
    }
  }
  return best;
}

// A set of triangles by their three vertices, whichever corner comes first.
class TriangleSet {
 public:
  // Whether the triangle was new.
  bool insert(uint32_t a, uint32_t b, uint32_t c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    if (2 * (count_ + 1) > slots_.size()) grow();
    if (!place({a, b, c})) return false;
    ++count_;
    return true;
  }

 private:
  using Key = std::array<uint32_t, 3>;
  static uint64_t hash(const Key& k) {
    uint64_t h = (uint64_t{k[0]} * 0x9E3779B97F4A7C15ULL) ^ (uint64_t{k[1]} * 0xC2B2AE3D27D4EB4FULL) ^
                 (uint64_t{k[2]} * 0x165667B19E3779F9ULL);
    return h ^ (h >> 29);
  }
  bool place(const Key& key) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      if (slots_[at][0] == kUnset) {
        slots_[at] = key;
        return true;
      }
      if (slots_[at] == key) return false;
    }
  }
  void grow() {
    std::vector<Key> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, old.size() * 2), Key{kUnset, kUnset, kUnset});
    for (const Key& key : old) {
      if (key[0] != kUnset) place(key);
    }
  }

  std::vector<Key> slots_;
  size_t count_ = 0;
};

}  // namespace

std::vector<uint32_t> cluster_representatives(const std::vector<Point3>& positions, const std::vector<uint32_t>& used,
                                              size_t most_cells) {
  std::vector<uint32_t> representative(positions.size());
  for (uint32_t v = 0; v < representative.size(); ++v) representative[v] = v;
  std::vector<uint64_t> sorted = cell_entries(positions, used);
  sort_by_cell(sorted);
  const int shift = 32 + 3 * (kLevels - finest_level(sorted, most_cells));
  for (size_t first = 0; first < sorted.size();) {
    size_t end = first + 1;
    while (end < sorted.size() && (sorted[end] >> shift) == (sorted[first] >> shift)) ++end;
    const uint32_t chosen = nearest_to_mean(positions, sorted, first, end);
    for (size_t i = first; i < end; ++i) representative[static_cast<uint32_t>(sorted[i])] = chosen;
    first = end;
  }
  return representative;
}

std::vector<uint32_t> remap_triangles(const std::vector<uint32_t>& corners,
                                      const std::vector<uint32_t>& representative) {
  std::vector<uint32_t> kept;
  TriangleSet seen;
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    const uint32_t a = representative[corners[i]];
    const uint32_t b = representative[corners[i + 1]];
    const uint32_t c = representative[corners[i + 2]];
    if (a == b || b == c || a == c || !seen.insert(a, b, c)) continue;
    kept.insert(kept.end(), {a, b, c});
  }
  return kept;
}

}  // namespace convert
