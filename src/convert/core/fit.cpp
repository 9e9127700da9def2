#include "convert/core/fit.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <unordered_map>
#include <utility>

#include "convert/core/budget.h"
#include "convert/core/cluster.h"

namespace convert {

namespace {

constexpr int kMaxRounds = 40;
// Bytes a triangle of a closed mesh costs with all its edges drawn: half a
// vertex (5 bytes), one and a half edges (6 bytes).
constexpr double kBytesPerTriangle = 11.0;
// Aim a little below the arena, as the pen path's runs vary.
constexpr double kAim = 0.97;
// A surface of kClusteredFromTriangles or more, and this many times what it
// will keep, is clustered first (see Simplifier::coarsen).
constexpr double kCoarseFactor = 8.0;
constexpr uint32_t kUnset = UINT32_MAX;
// Coarse rounds when careful simplifying gives up over the arena, each a
// pass over the triangles it kept, which are few by then.
constexpr int kCoarseRounds = 12;
// Coarse rounds stop at a drawing this near the arena, or when the aims
// that fit and that do not are this close.
constexpr double kCloseEnough = 0.85;
constexpr double kFinestStep = 0.05;

// Triangles a surface of the arena's size keeps.
double arena_triangles(uint32_t arena_bytes) { return kAim * arena_bytes / kBytesPerTriangle; }

// A surface keeps about two triangles a vertex: the cells for a few times the triangles it will keep.
size_t coarse_cells(double aim) { return static_cast<size_t>(kCoarseFactor * aim / 2); }

// The drawing of the mesh as it is.  Its pen path is planned only when the
// edges and dots could fit at all: each edge is a stroke, each dot two, and
// a path over edges begins with one move at least.
Drawing draw(const Mesh& mesh, const EdgeOptions& options, uint64_t arena_bytes) {
  Drawing drawing;
  drawing.graph = collect_edges(mesh, options);
  drawing.vertices = used_vertex_count(drawing.graph);
  const size_t edges = drawing.graph.edges.size();
  drawing.bytes = model_bytes(drawing.vertices, edges + 2 * drawing.graph.dots.size() + (edges > 0 ? 1 : 0));
  if (drawing.bytes > arena_bytes) return drawing;
  drawing.path = plan_pen_path(drawing.graph, mesh.positions);
  drawing.bytes = model_bytes(drawing.vertices, drawing.path.strokes.size());
  return drawing;
}

// The triangles of one colour, fanned out of its polygons.
struct TriangleGroup {
  uint8_t color = kWhite;
  std::vector<uint32_t> corners;
};

std::vector<TriangleGroup> triangle_groups(const Mesh& mesh) {
  std::vector<TriangleGroup> groups;
  std::unordered_map<uint8_t, size_t> group_of;
  for (const Polygon& polygon : mesh.polygons) {
    auto [it, added] = group_of.try_emplace(polygon.color, groups.size());
    if (added) groups.push_back({polygon.color, {}});
    std::vector<uint32_t>& corners = groups[it->second].corners;
    const uint32_t* c = &mesh.corners[polygon.first];
    for (uint32_t i = 1; i + 1 < polygon.count; ++i) {
      if (c[0] == c[i] || c[i] == c[i + 1] || c[0] == c[i + 1]) continue;
      corners.insert(corners.end(), {c[0], c[i], c[i + 1]});
    }
  }
  return groups;
}

size_t triangle_count(const std::vector<TriangleGroup>& groups) {
  size_t corners = 0;
  for (const TriangleGroup& group : groups) corners += group.corners.size();
  return corners / 3;
}

// One group simplified toward `ratio` of its triangles.  The group's own
// vertices are given to meshoptimizer, so that its work follows the group's
// size and a colour's edge with the next colour counts as a border.
// `local_of` is all kUnset on entry and on return, as long as the mesh.
std::vector<uint32_t> simplify_group(const std::vector<Point3>& positions, const std::vector<uint32_t>& corners,
                                     double ratio, bool lock_borders, std::vector<uint32_t>& local_of) {
  std::vector<uint32_t> global;
  std::vector<uint32_t> local(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    uint32_t& number = local_of[corners[i]];
    if (number == kUnset) {
      number = static_cast<uint32_t>(global.size());
      global.push_back(corners[i]);
    }
    local[i] = number;
  }
  std::vector<Point3> points;
  points.reserve(global.size());
  for (uint32_t v : global) {
    points.push_back(positions[v]);
    local_of[v] = kUnset;
  }
  size_t target = static_cast<size_t>(static_cast<double>(corners.size() / 3) * ratio) * 3;
  std::vector<uint32_t> kept(corners.size());
  size_t count = meshopt_simplify(kept.data(), local.data(), local.size(), points[0].data(), points.size(),
                                  sizeof(Point3), target, FLT_MAX, lock_borders ? unsigned{meshopt_SimplifyLockBorder} : 0u,
                                  nullptr);
  kept.resize(count);
  for (uint32_t& v : kept) v = global[v];
  return kept;
}

// One group simplified coarsely toward `ratio` of its triangles: its
// vertices joined on a grid fine enough to keep about that many, whatever
// the surface's shape.  Every index is a vertex of the mesh, so the
// positions are given whole.
std::vector<uint32_t> simplify_group_coarsely(const std::vector<Point3>& positions,
                                              const std::vector<uint32_t>& corners, double ratio) {
  const size_t target = static_cast<size_t>(static_cast<double>(corners.size() / 3) * ratio) * 3;
  std::vector<uint32_t> kept(corners.size());
  const size_t count = meshopt_simplifySloppy(kept.data(), corners.data(), corners.size(), positions[0].data(),
                                              positions.size(), sizeof(Point3), target, FLT_MAX, nullptr);
  kept.resize(count);
  return kept;
}

// The mesh's polygons replaced by the groups' triangles.
void put_triangles(Mesh& mesh, const std::vector<TriangleGroup>& groups) {
  mesh.polygons.clear();
  mesh.corners.clear();
  for (const TriangleGroup& group : groups) {
    for (size_t i = 0; i + 2 < group.corners.size(); i += 3) {
      mesh.polygons.push_back({static_cast<uint32_t>(mesh.corners.size()), 3, group.color});
      mesh.corners.insert(mesh.corners.end(), group.corners.begin() + static_cast<std::ptrdiff_t>(i),
                          group.corners.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
  }
}

// The share of triangles to keep in the next round, from how far the last
// drawing was from the arena.
double next_ratio(const Drawing& drawing, uint32_t arena_bytes, size_t triangles) {
  // A drawing that fits but hides a surface is halved.
  double ratio = drawing.bytes <= arena_bytes ? 0.5 : kAim * arena_bytes / static_cast<double>(drawing.bytes);
  if (drawing.graph.hidden_surface && triangles > 0)
    ratio = std::min(ratio, arena_bytes / (kBytesPerTriangle * static_cast<double>(triangles)));
  return std::clamp(ratio, 0.0, kAim);
}

// Simplifies the mesh's polygons round by round until its drawing fits;
// the mesh is left holding the triangles of the last round.
class Simplifier {
 public:
  Simplifier(Mesh& mesh, const EdgeOptions& options, uint32_t arena_bytes)
      : mesh_(mesh), options_(options), arena_bytes_(arena_bytes), groups_(triangle_groups(mesh)),
        local_of_(mesh.positions.size(), kUnset) {}

  std::optional<Drawing> run(Drawing first, std::string& error);

 private:
  size_t simplify_round(double ratio);
  double coarsen(double ratio);
  Drawing drawing_of(size_t left);
  std::optional<Drawing> run_coarsely(double ratio, std::optional<Drawing>& fallback);

  Mesh& mesh_;
  const EdgeOptions& options_;
  uint32_t arena_bytes_ = 0;
  std::vector<TriangleGroup> groups_;
  std::vector<uint32_t> local_of_;
  bool lock_borders_ = true;
  size_t before_ = 0;         // the file's triangles
  size_t input_edges_ = 0;
  uint64_t fewest_bytes_ = 0;
};

size_t Simplifier::simplify_round(double ratio) {
  for (TriangleGroup& group : groups_) {
    if (!group.corners.empty())
      group.corners = simplify_group(mesh_.positions, group.corners, ratio, lock_borders_, local_of_);
  }
  return triangle_count(groups_);
}

// A mesh many times the arena is first clustered down to a few times the
// triangles it will keep, which the careful simplifier then takes down at a
// small part of the cost of the whole mesh.  It aims at what a closed
// surface of the arena's size keeps, whatever the first drawing showed, as
// a finer surface hides more of its edges.  Returns the ratio for the
// careful round.
double Simplifier::coarsen(double ratio) {
  if (mesh_.clustered_from_triangles > 0) {
    const size_t after = triangle_count(groups_);
    return after > 0 ? std::min(1.0, arena_triangles(arena_bytes_) / static_cast<double>(after)) : ratio;
  }
  const size_t before = triangle_count(groups_);
  const double aim = std::min(ratio * static_cast<double>(before), arena_triangles(arena_bytes_));
  if (before < kClusteredFromTriangles || static_cast<double>(before) < kCoarseFactor * aim) return ratio;
  std::vector<uint32_t> used;
  std::vector<bool> seen(mesh_.positions.size(), false);
  for (const TriangleGroup& group : groups_) {
    for (uint32_t v : group.corners) {
      if (!seen[v]) used.push_back(v);
      seen[v] = true;
    }
  }
  const std::vector<uint32_t> representative = cluster_representatives(mesh_.positions, used, coarse_cells(aim));
  for (TriangleGroup& group : groups_) group.corners = remap_triangles(group.corners, representative);
  const size_t after = triangle_count(groups_);
  return after > 0 ? std::min(1.0, aim / static_cast<double>(after)) : ratio;
}

// The drawing of the groups' triangles, `left` of them, put in the mesh.
Drawing Simplifier::drawing_of(size_t left) {
  put_triangles(mesh_, groups_);
  Drawing drawing = draw(mesh_, options_, arena_bytes_);
  drawing.simplified = true;
  drawing.input_edges = input_edges_;
  drawing.triangles_before = before_;
  drawing.triangles_after = left;
  fewest_bytes_ = std::min(fewest_bytes_, drawing.bytes);
  return drawing;
}

std::optional<Drawing> Simplifier::run(Drawing first, std::string& error) {
  before_ = mesh_.clustered_from_triangles > 0 ? mesh_.clustered_from_triangles : triangle_count(groups_);
  size_t triangles = before_;
  input_edges_ = first.input_edges;
  fewest_bytes_ = first.bytes;
  double ratio = coarsen(next_ratio(first, arena_bytes_, triangles));
  triangles = triangle_count(groups_);
  // Failing better, the first drawing that fits, though a surface of it does not show.
  std::optional<Drawing> fallback;
  if (first.bytes <= arena_bytes_) fallback = std::move(first);
  for (int round = 0; round < kMaxRounds && triangles > 0; ++round) {
    size_t left = simplify_round(ratio);
    Drawing drawing = drawing_of(left);
    if (drawing.bytes <= arena_bytes_ && !drawing.graph.hidden_surface) return drawing;
    ratio = next_ratio(drawing, arena_bytes_, left);
    if (drawing.bytes <= arena_bytes_ && !fallback) fallback = std::move(drawing);
    if (left == triangles && !lock_borders_) break;
    if (left == triangles) lock_borders_ = false;  // the borders alone are too many: let them go too
    triangles = left;
  }
  if (fallback) return fallback;
  if (std::optional<Drawing> coarse = run_coarsely(ratio, fallback)) return coarse;
  error = "too large for the viewer's memory even simplified: at least " + with_commas(fewest_bytes_) + " of " +
          with_commas(arena_bytes_) + " bytes";
  // Only lines and points are never simplified.
  if (!mesh_.segments.empty() || !mesh_.dots.empty()) error += ", as its lines and points are kept whole";
  return std::nullopt;
}

// Rounds of coarse simplification of the triangles careful simplifying
// kept: each round starts again from them, its aim halved until a round
// fits, then moved between the last that fitted and the last that did not,
// to keep as much of the shape as fits (a grid coarse enough to fit may
// leave far fewer triangles than aimed at).  A grid that leaves no triangle
// at all ends the rounds: the surface is separate pieces each smaller than
// its cells, which vanish rather than simplify.
std::optional<Drawing> Simplifier::run_coarsely(double ratio, std::optional<Drawing>& fallback) {
  const std::vector<TriangleGroup> careful = groups_;
  const size_t careful_count = triangle_count(careful);
  std::optional<Drawing> best;
  double fits = 0.0, over = 1.0;  // the largest aim that fitted, the smallest that did not
  for (int round = 0; round < kCoarseRounds && careful_count > 0; ++round) {
    groups_ = careful;
    for (TriangleGroup& group : groups_) {
      if (!group.corners.empty()) group.corners = simplify_group_coarsely(mesh_.positions, group.corners, ratio);
    }
    const size_t left = triangle_count(groups_);
    if (left == 0) break;
    Drawing drawing = drawing_of(left);
    drawing.careful_triangles = careful_count;
    const bool fitted = drawing.bytes <= arena_bytes_;
    const bool shows = fitted && !drawing.graph.hidden_surface;
    const double aimed = ratio;
    ratio = std::min(ratio / 2, next_ratio(drawing, arena_bytes_, left));
    if (fitted && !shows && !fallback) fallback = std::move(drawing);
    if (shows) {
      fits = aimed;
      if (!best || drawing.bytes > best->bytes) best = std::move(drawing);
      if (best->bytes >= kCloseEnough * arena_bytes_) break;
    } else {
      over = aimed;
    }
    if (fits > 0.0) ratio = (fits + over) / 2;
    if (over - fits < kFinestStep * over) break;
  }
  return best ? best : fallback;
}

}  // namespace

std::string with_commas(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

size_t clustering_cells(size_t triangles, uint32_t arena_bytes) {
  const double aim = arena_triangles(arena_bytes);
  if (triangles < kClusteredFromTriangles || static_cast<double>(triangles) < kCoarseFactor * aim) return 0;
  return coarse_cells(aim);
}

std::optional<Drawing> fit_drawing(Mesh& mesh, const EdgeOptions& options, uint32_t arena_bytes, std::string& error) {
  // Lines and points alone are never simplified, so their error says exactly what they need.
  const uint64_t path_limit = mesh.polygons.empty() ? UINT64_MAX : arena_bytes;
  Drawing first = draw(mesh, options, path_limit);
  first.input_edges = first.graph.mesh_edges;
  // The edges of a mesh clustered as it was read are not the file's.
  if (mesh.clustered_from_triangles > 0) {
    first.input_edges = 0;
    first.simplified = true;
    first.triangles_before = mesh.clustered_from_triangles;
    first.triangles_after = mesh.polygons.size();
  }
  if (first.bytes <= arena_bytes && !first.graph.hidden_surface) return first;
  if (mesh.polygons.empty()) {
    error = "too large for the viewer's memory: its lines and points need " + with_commas(first.bytes) + " of " +
            with_commas(arena_bytes) + " bytes, and only surfaces can be simplified";
    return std::nullopt;
  }
  return Simplifier(mesh, options, arena_bytes).run(std::move(first), error);
}

}  // namespace convert
