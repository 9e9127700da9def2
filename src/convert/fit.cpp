#include "convert/fit.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <unordered_map>
#include <utility>

#include "convert/budget.h"

namespace convert {

namespace {

constexpr int kMaxRounds = 40;
// Bytes a triangle of a closed mesh costs with all its edges drawn: half a
// vertex (5 bytes), one and a half edges (6 bytes).
constexpr double kBytesPerTriangle = 11.0;
// Aim a little below the arena, as the pen path's runs vary.
constexpr double kAim = 0.97;

Drawing draw(Mesh mesh, const EdgeOptions& options) {
  Drawing drawing;
  drawing.graph = collect_edges(mesh, options);
  drawing.path = plan_pen_path(drawing.graph, mesh.positions);
  drawing.vertices = used_vertex_count(drawing.graph);
  drawing.bytes = model_bytes(drawing.vertices, drawing.path.strokes.size());
  drawing.mesh = std::move(mesh);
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
std::vector<uint32_t> simplify_group(const std::vector<Point3>& positions, const std::vector<uint32_t>& corners,
                                     double ratio, bool lock_borders) {
  constexpr uint32_t kUnset = UINT32_MAX;
  std::vector<uint32_t> local_of(positions.size(), kUnset);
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
  for (uint32_t v : global) points.push_back(positions[v]);
  size_t target = static_cast<size_t>(static_cast<double>(corners.size() / 3) * ratio) * 3;
  std::vector<uint32_t> kept(corners.size());
  size_t count = meshopt_simplify(kept.data(), local.data(), local.size(), points[0].data(), points.size(),
                                  sizeof(Point3), target, FLT_MAX, lock_borders ? unsigned{meshopt_SimplifyLockBorder} : 0u,
                                  nullptr);
  kept.resize(count);
  for (uint32_t& v : kept) v = global[v];
  return kept;
}

Mesh with_triangles(const Mesh& base, const std::vector<TriangleGroup>& groups) {
  Mesh mesh;
  mesh.positions = base.positions;
  mesh.segments = base.segments;
  mesh.dots = base.dots;
  for (const TriangleGroup& group : groups) {
    for (size_t i = 0; i + 2 < group.corners.size(); i += 3) {
      mesh.polygons.push_back({static_cast<uint32_t>(mesh.corners.size()), 3, group.color});
      mesh.corners.insert(mesh.corners.end(), group.corners.begin() + static_cast<std::ptrdiff_t>(i),
                          group.corners.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
  }
  return mesh;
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

class Simplifier {
 public:
  Simplifier(const Mesh& mesh, const EdgeOptions& options, uint32_t arena_bytes)
      : mesh_(mesh), options_(options), arena_bytes_(arena_bytes), groups_(triangle_groups(mesh)) {}

  std::optional<Drawing> run(const Drawing& first, std::string& error);

 private:
  size_t simplify_round(double ratio);

  const Mesh& mesh_;
  const EdgeOptions& options_;
  uint32_t arena_bytes_ = 0;
  std::vector<TriangleGroup> groups_;
  bool lock_borders_ = true;
};

size_t Simplifier::simplify_round(double ratio) {
  for (TriangleGroup& group : groups_) {
    if (!group.corners.empty()) group.corners = simplify_group(mesh_.positions, group.corners, ratio, lock_borders_);
  }
  return triangle_count(groups_);
}

std::optional<Drawing> Simplifier::run(const Drawing& first, std::string& error) {
  const size_t before = triangle_count(groups_);
  size_t triangles = before;
  uint64_t fewest_bytes = first.bytes;
  // Failing better, the first drawing that fits, though a surface of it does not show.
  std::optional<Drawing> fallback;
  if (first.bytes <= arena_bytes_) fallback = first;
  double ratio = next_ratio(first, arena_bytes_, triangles);
  for (int round = 0; round < kMaxRounds && triangles > 0; ++round) {
    size_t left = simplify_round(ratio);
    Drawing drawing = draw(with_triangles(mesh_, groups_), options_);
    drawing.simplified = true;
    drawing.input_edges = first.input_edges;
    drawing.triangles_before = before;
    drawing.triangles_after = left;
    fewest_bytes = std::min(fewest_bytes, drawing.bytes);
    if (drawing.bytes <= arena_bytes_ && !drawing.graph.hidden_surface) return drawing;
    ratio = next_ratio(drawing, arena_bytes_, left);
    if (drawing.bytes <= arena_bytes_ && !fallback) fallback = std::move(drawing);
    if (left == triangles && !lock_borders_) break;
    if (left == triangles) lock_borders_ = false;  // the borders alone are too many: let them go too
    triangles = left;
  }
  if (fallback) return fallback;
  error = "too large for the viewer's memory even simplified: at least " + with_commas(fewest_bytes) + " of " +
          with_commas(arena_bytes_) + " bytes";
  return std::nullopt;
}

}  // namespace

std::string with_commas(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::optional<Drawing> fit_drawing(const Mesh& mesh, const EdgeOptions& options, uint32_t arena_bytes,
                                   std::string& error) {
  Drawing first = draw(mesh, options);
  first.input_edges = first.graph.mesh_edges;
  if (first.bytes <= arena_bytes && !first.graph.hidden_surface) return first;
  if (mesh.polygons.empty()) {
    error = "too large for the viewer's memory: its lines and points need " + with_commas(first.bytes) + " of " +
            with_commas(arena_bytes) + " bytes, and only surfaces can be simplified";
    return std::nullopt;
  }
  return Simplifier(mesh, options, arena_bytes).run(first, error);
}

}  // namespace convert
