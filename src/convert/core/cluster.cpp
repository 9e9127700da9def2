#include "convert/core/cluster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace convert {

namespace {

constexpr int kLevels = 10;  // grids of 2^0 to 2^10 cells a side
constexpr uint32_t kSide = 1u << kLevels;
constexpr uint32_t kUnset = std::numeric_limits<uint32_t>::max();

// The 10 bits of `x` moved to every third bit.
constexpr uint32_t spread(uint32_t x) {
  x &= kSide - 1;
  x = (x | x << 16) & 0x030000FFu;
  x = (x | x << 8) & 0x0300F00Fu;
  x = (x | x << 4) & 0x030C30C3u;
  x = (x | x << 2) & 0x09249249u;
  return x;
}

// Each of the 10 bits of a cell's position on one axis moved to every third bit.
struct Spread {
  std::array<uint32_t, kSide> bits{};
  constexpr Spread() {
    for (uint32_t x = 0; x < kSide; ++x) bits[x] = spread(x);
  }
};
constexpr Spread kSpread;

// A cubic grid of kSide cells along the longest side of a box, from its
// low corner.
struct Grid {
  std::array<float, 3> low{};
  float scale = 0.0f;  // cells per unit of length

  // The point's cell as a Z-order number on the finest grid, so that a cell
  // of a coarser grid is a run of numbers.  In single precision: a cell is a
  // thousandth of the box, far above its rounding.
  uint32_t code(const Point3& p) const {
    uint32_t code = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const float cell = std::clamp((p[axis] - low[axis]) * scale, 0.0f, float{kSide - 1});
      code |= kSpread.bits[static_cast<uint32_t>(cell)] << axis;
    }
    return code;
  }
};

// The lowest and highest coordinate on each axis, growing as points are met.
struct Box {
  std::array<float, 3> low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max()};
  std::array<float, 3> high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::lowest()};

  void add(const Point3& p) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], p[axis]);
      high[axis] = std::max(high[axis], p[axis]);
    }
  }
  void add(const Box& other) {
    add(other.low);
    add(other.high);
  }
  Grid grid() const {
    double side = 0.0;
    for (int axis = 0; axis < 3; ++axis) side = std::max(side, double{high[axis]} - low[axis]);
    return {low, side > 0.0 && std::isfinite(side) ? static_cast<float>(kSide / side) : 0.0f};
  }
};

// Each used vertex as (cell << 32) | vertex.
std::vector<uint64_t> cell_entries(const std::vector<Point3>& positions, const std::vector<uint32_t>& used) {
  Box box;
  for (uint32_t v : used) box.add(positions[v]);
  const Grid grid = box.grid();
  std::vector<uint64_t> entries;
  entries.reserve(used.size());
  for (uint32_t v : used) entries.push_back(uint64_t{grid.code(positions[v])} << 32 | v);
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

namespace {

// Vertices placed at a time while the parts are read.
constexpr size_t kPlacedBlock = 4096;
// Occupancy is counted up to the grid of 2^8 cells a side; a mesh that
// needs a finer grid than that keeps its vertices apart anyway and is
// welded exactly.
constexpr int kOccupancyLevel = 8;
constexpr size_t kColors = 16;

// The numbers of the occupied cells of one grid, in the order they are met:
// an open-addressed table about the size of the cells, which stays in the
// processor's caches where a table of the vertices would not.
class CellNumbers {
 public:
  explicit CellNumbers(size_t cells) : slots_(std::bit_ceil(std::max<size_t>(64, 2 * cells)), kFree) {}
  // The cell's number, and whether it was met before.
  std::pair<uint32_t, bool> number(uint32_t cell) {
    uint64_t& recent = recent_[cell % kRecentSlots];
    if (recent != kFree && recent >> 32 == cell) return {static_cast<uint32_t>(recent), true};
    if (2 * (size_t{count_} + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = slot_of(cell, mask);; at = (at + 1) & mask) {
      if (slots_[at] == kFree) {
        recent = slots_[at] = uint64_t{cell} << 32 | count_;
        return {count_++, false};
      }
      if (slots_[at] >> 32 == cell) {
        recent = slots_[at];
        return {static_cast<uint32_t>(slots_[at]), true};
      }
    }
  }

 private:
  static constexpr uint64_t kFree = UINT64_MAX;
  static size_t slot_of(uint32_t cell, size_t mask) { return (cell * 0x9E3779B1u) >> 8 & mask; }
  void grow() {
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, kFree);
    const size_t mask = slots_.size() - 1;
    for (uint64_t slot : old) {
      if (slot == kFree) continue;
      size_t at = slot_of(static_cast<uint32_t>(slot >> 32), mask);
      while (slots_[at] != kFree) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<uint64_t> slots_;
  // The cells met last, by the low bits of their Z-order numbers: about a
  // block of 25 cells a side around the vertices being read, which stays in
  // the processor's near caches.
  static constexpr size_t kRecentSlots = 16384;
  std::vector<uint64_t> recent_ = std::vector<uint64_t>(kRecentSlots, kFree);
  uint32_t count_ = 0;
};

// Vertices are first gathered on the grid of 2^7 cells a side, the finest
// that clustering as it is read uses (a mesh that fits 2^8 keeps every
// vertex apart there); a coarser grid's cells are runs of its cells.
constexpr int kGatherLevel = kOccupancyLevel - 1;
constexpr size_t kGatheredCells = 65536;

// A cell of the gathering grid: its Z-order number, which of its eight
// cells one level finer hold a vertex, and the box of its vertices.
struct GatheredCell {
  uint32_t code = 0;
  uint8_t finer = 0;
  Box box;
};

// Each cluster's box and centre, then its member nearest the centre.
struct CellMember {
  Box box;
  std::array<double, 3> centre{0, 0, 0};
  double best_distance = std::numeric_limits<double>::infinity();
  Point3 best{};
  uint32_t best_color = kNoVertexColor;
};

class ReadClusterer {
 public:
  explicit ReadClusterer(const MeshParts& parts) : parts_(parts) {}
  std::optional<Mesh> run(size_t most_cells);

 private:
  template <typename Visit>
  void each_vertex(Visit visit);
  template <typename Visit>
  void each_colored_vertex(Visit visit);
  bool find_box();
  void gather();
  std::array<size_t, kOccupancyLevel + 1> occupied_cells() const;
  void join_cells(int level);
  void choose_members();
  bool add_triangles(Mesh& mesh);

  const MeshParts& parts_;
  Box box_;
  Grid grid_;
  std::vector<std::unique_ptr<uint32_t[]>> gathered_of_;  // each part's vertices' gathering cells
  std::vector<GatheredCell> gathered_;
  std::vector<uint32_t> cluster_of_;  // each gathering cell's cluster
  std::vector<CellMember> members_;   // each cluster's
  std::vector<Point3> placed_ = std::vector<Point3>(kPlacedBlock);
  std::vector<uint32_t> colored_ = std::vector<uint32_t>(kPlacedBlock);
  bool has_colors_ = false;  // some part's vertices have colours of their own
};

// Calls visit(part, vertex, position) for every vertex of every part.
template <typename Visit>
void ReadClusterer::each_vertex(Visit visit) {
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    const size_t count = parts_.vertex_count(part);
    for (size_t first = 0; first < count; first += kPlacedBlock) {
      const size_t block = std::min(kPlacedBlock, count - first);
      parts_.place(part, first, {placed_.data(), block});
      for (size_t i = 0; i < block; ++i) visit(part, first + i, placed_[i]);
    }
  }
}

// Calls visit(part, vertex, position, colour) for every vertex of every
// part; the colours are read only from the parts that have them.
template <typename Visit>
void ReadClusterer::each_colored_vertex(Visit visit) {
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    const size_t count = parts_.vertex_count(part);
    const bool colored = parts_.has_vertex_colors(part);
    for (size_t first = 0; first < count; first += kPlacedBlock) {
      const size_t block = std::min(kPlacedBlock, count - first);
      parts_.place(part, first, {placed_.data(), block});
      if (colored) parts_.vertex_colors(part, first, {colored_.data(), block});
      for (size_t i = 0; i < block; ++i) visit(part, first + i, placed_[i], colored ? colored_[i] : kNoVertexColor);
    }
  }
}

bool ReadClusterer::find_box() {
  bool finite = true;
  each_vertex([&](size_t, size_t, const Point3& p) {
    box_.add(p);
    finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
  });
  grid_ = box_.grid();
  return finite;
}

// Gathers the vertices in the cells of the gathering grid, and marks the
// cells they occupy on the grid one finer.
void ReadClusterer::gather() {
  constexpr int kShift = 3 * (kLevels - kOccupancyLevel);
  gathered_of_.resize(parts_.part_count());
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    gathered_of_[part].reset(new uint32_t[parts_.vertex_count(part)]);  // each written before it is read
  }
  // Room for the cells of a large scan at once, as long as the table stays in the processor's caches.
  CellNumbers numbers(kGatheredCells);
  gathered_.reserve(kGatheredCells);
  each_vertex([&](size_t part, size_t vertex, const Point3& p) {
    const uint32_t cell = grid_.code(p) >> kShift;
    auto [number, met] = numbers.number(cell >> 3);
    if (!met) gathered_.push_back({cell >> 3, 0, Box{}});
    gathered_of_[part][vertex] = number;
    GatheredCell& gathered = gathered_[number];
    gathered.finer = static_cast<uint8_t>(gathered.finer | 1u << (cell & 7));
    gathered.box.add(p);
  });
}

// The cells occupied on the grids of 2^0 to 2^8 cells a side.  Two
// gathering cells in Z order part at the level where their numbers first
// differ, in the highest of their three-bit digits.
std::array<size_t, kOccupancyLevel + 1> ReadClusterer::occupied_cells() const {
  std::array<size_t, kOccupancyLevel + 1> cells{};
  std::vector<uint32_t> codes;
  codes.reserve(gathered_.size());
  for (const GatheredCell& cell : gathered_) {
    codes.push_back(cell.code);
    cells[kOccupancyLevel] += static_cast<size_t>(std::popcount(cell.finer));
  }
  std::sort(codes.begin(), codes.end());
  std::array<size_t, kGatherLevel + 1> parted{};
  for (size_t i = 1; i < codes.size(); ++i)
    ++parted[static_cast<size_t>(kGatherLevel - (std::bit_width(codes[i] ^ codes[i - 1]) - 1) / 3)];
  cells[0] = codes.empty() ? 0 : 1;
  for (size_t level = 1; level <= kGatherLevel; ++level) cells[level] = cells[level - 1] + parted[level];
  return cells;
}

// The gathering cells joined into the cells of the grid at `level`, which
// are numbered in the order their vertices were first met.
void ReadClusterer::join_cells(int level) {
  const int shift = 3 * (kGatherLevel - level);
  CellNumbers numbers(gathered_.size() >> std::min(3 * (kGatherLevel - level), 12));
  cluster_of_.resize(gathered_.size());
  for (size_t g = 0; g < gathered_.size(); ++g) {
    const GatheredCell& cell = gathered_[g];
    auto [number, met] = numbers.number(cell.code >> shift);
    if (!met) members_.emplace_back();
    cluster_of_[g] = number;
    members_[number].box.add(cell.box);
  }
  for (CellMember& member : members_) {
    for (int axis = 0; axis < 3; ++axis) member.centre[axis] = (double{member.box.low[axis]} + member.box.high[axis]) / 2;
  }
}

void ReadClusterer::choose_members() {
  auto choose = [&](size_t part, size_t vertex, const Point3& p, uint32_t color) {
    CellMember& member = members_[cluster_of_[gathered_of_[part][vertex]]];
    double distance = 0.0;
    for (int axis = 0; axis < 3; ++axis) distance += (p[axis] - member.centre[axis]) * (p[axis] - member.centre[axis]);
    if (distance < member.best_distance) {
      member.best_distance = distance;
      member.best = p;
      member.best_color = color;
    }
  };
  for (size_t part = 0; part < parts_.part_count(); ++part) has_colors_ = has_colors_ || parts_.has_vertex_colors(part);
  if (has_colors_) each_colored_vertex(choose);
  else each_vertex([&](size_t part, size_t vertex, const Point3& p) { choose(part, vertex, p, kNoVertexColor); });
}

// Each polygon fanned into triangles on the clusters, less those that
// collapse and those met before in the same colour.
bool ReadClusterer::add_triangles(Mesh& mesh) {
  std::array<TriangleSet, kColors> seen;
  std::vector<std::span<const unsigned>> block(kPlacedBlock);
  std::vector<uint8_t> colors(kPlacedBlock);
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    const uint32_t* gathered_of = gathered_of_[part].get();
    const size_t vertices = parts_.vertex_count(part);
    auto cluster = [&](unsigned v) { return cluster_of_[gathered_of[v]]; };
    const size_t faces = parts_.face_count(part);
    for (size_t first = 0; first < faces; first += kPlacedBlock) {
      const size_t count = std::min(kPlacedBlock, faces - first);
      parts_.faces(part, first, {block.data(), count}, {colors.data(), count});
      for (size_t f = 0; f < count; ++f) {
        const std::span<const unsigned> face = block[f];
        if (face.size() < 3) return false;
        for (unsigned v : face) {
          if (v >= vertices) return false;
        }
        mesh.clustered_from_triangles += face.size() - 2;
        const uint32_t a = cluster(face[0]);
        for (size_t i = 1; i + 1 < face.size(); ++i) {
          const uint32_t b = cluster(face[i]), c = cluster(face[i + 1]);
          if (a == b || b == c || a == c || !seen[colors[f] % kColors].insert(a, b, c)) continue;
          mesh.polygons.push_back({static_cast<uint32_t>(mesh.corners.size()), 3, colors[f]});
          mesh.corners.insert(mesh.corners.end(), {a, b, c});
        }
      }
    }
  }
  return true;
}

std::optional<Mesh> ReadClusterer::run(size_t most_cells) {
  if (!find_box()) return std::nullopt;
  gather();
  const std::array<size_t, kOccupancyLevel + 1> cells = occupied_cells();
  if (cells[kOccupancyLevel] <= most_cells) return std::nullopt;
  int level = 0;
  while (cells[static_cast<size_t>(level + 1)] <= most_cells) ++level;
  join_cells(level);
  choose_members();
  Mesh mesh;
  // A soup of triangles each smaller than a cell leaves none: the exact weld says what it makes of it.
  if (!add_triangles(mesh) || mesh.polygons.empty()) return std::nullopt;
  gathered_of_.clear();
  mesh.positions.reserve(members_.size());
  // -0 and +0 are one position, as the exact weld has them.
  for (const CellMember& member : members_) {
    Point3 p = member.best;
    for (float& c : p) c = c == 0.0f ? 0.0f : c;
    mesh.positions.push_back(p);
    if (has_colors_) mesh.vertex_colors.push_back(member.best_color);
  }
  return mesh;
}

}  // namespace

std::optional<Mesh> cluster_while_reading(const MeshParts& parts, size_t most_cells) {
  return ReadClusterer(parts).run(most_cells);
}

}  // namespace convert
