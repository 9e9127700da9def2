#include "convert/edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "convert/pieces.h"

namespace convert {

namespace {

constexpr uint32_t kNoPolygon = UINT32_MAX;

// One polygon side or line segment lying on an edge.
struct EdgeUse {
  uint64_t key = 0;  // (a << 32) | b with a < b
  uint32_t polygon = kNoPolygon;
  uint8_t color = kWhite;
  bool forward = false;  // the polygon runs from a to b
};

using Normal = std::array<double, 3>;

EdgeUse make_use(uint32_t from, uint32_t to, uint32_t polygon, uint8_t color) {
  uint32_t a = std::min(from, to);
  uint32_t b = std::max(from, to);
  return EdgeUse{(uint64_t{a} << 32) | b, polygon, color, from < to};
}

// Newell's normal, which also holds for polygons that are not quite flat;
// zero for a polygon without area.
Normal polygon_normal(const Mesh& mesh, const Polygon& polygon) {
  Normal n{0, 0, 0};
  for (uint32_t i = 0; i < polygon.count; ++i) {
    const Point3& p = mesh.positions[mesh.corners[polygon.first + i]];
    const Point3& q = mesh.positions[mesh.corners[polygon.first + (i + 1) % polygon.count]];
    n[0] += (double{p[1]} - q[1]) * (double{p[2]} + q[2]);
    n[1] += (double{p[2]} - q[2]) * (double{p[0]} + q[0]);
    n[2] += (double{p[0]} - q[0]) * (double{p[1]} + q[1]);
  }
  double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0) || !std::isfinite(length)) return {0, 0, 0};
  return {n[0] / length, n[1] / length, n[2] / length};
}

// The uses of each edge together, edges in order: a counting sort by the
// lower vertex, then each vertex's few uses by the higher one.  Both keep
// the order of equal uses, polygons first in their own order, so the result
// is the same on every run.
std::vector<EdgeUse> sorted_by_edge(std::vector<EdgeUse> uses, size_t vertex_count) {
  std::vector<uint32_t> first(vertex_count + 1, 0);
  for (const EdgeUse& use : uses) ++first[(use.key >> 32) + 1];
  for (size_t v = 0; v < vertex_count; ++v) first[v + 1] += first[v];
  std::vector<EdgeUse> sorted(uses.size());
  std::vector<uint32_t> next(first.begin(), first.end() - 1);
  for (const EdgeUse& use : uses) sorted[next[use.key >> 32]++] = use;
  for (size_t v = 0; v < vertex_count; ++v) {
    std::stable_sort(sorted.begin() + first[v], sorted.begin() + first[v + 1],
                     [](const EdgeUse& x, const EdgeUse& y) { return x.key < y.key; });
  }
  return sorted;
}

std::vector<EdgeUse> edge_uses(const Mesh& mesh) {
  std::vector<EdgeUse> uses;
  uses.reserve(mesh.corners.size() + mesh.segments.size());
  std::vector<uint32_t> outline;
  for (uint32_t p = 0; p < mesh.polygons.size(); ++p) {
    const Polygon& polygon = mesh.polygons[p];
    // Corners repeated in a row (welded, or written twice) are one corner; a
    // polygon left with fewer than three has no area and no outline of its own.
    outline.clear();
    for (uint32_t i = 0; i < polygon.count; ++i) {
      uint32_t corner = mesh.corners[polygon.first + i];
      if (outline.empty() || outline.back() != corner) outline.push_back(corner);
    }
    while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
    if (outline.size() < 3) continue;
    for (size_t i = 0; i < outline.size(); ++i)
      uses.push_back(make_use(outline[i], outline[(i + 1) % outline.size()], p, polygon.color));
  }
  for (const Segment& segment : mesh.segments) {
    if (segment.a != segment.b) uses.push_back(make_use(segment.a, segment.b, kNoPolygon, segment.color));
  }
  return sorted_by_edge(std::move(uses), mesh.positions.size());
}

class CreaseTest {
 public:
  CreaseTest(const Mesh& mesh, const EdgeOptions& options)
      : keep_all_(options.all_edges || !(options.crease_degrees > 0.0)),
        cos_limit_(std::cos(std::min(options.crease_degrees, 180.0) * std::numbers::pi / 180.0)) {
    if (keep_all_) return;
    normals_.reserve(mesh.polygons.size());
    for (const Polygon& polygon : mesh.polygons) normals_.push_back(polygon_normal(mesh, polygon));
  }

  // An edge is left out only when exactly two polygons of one colour share
  // it and they meet at less than the crease angle.
  bool keeps(const EdgeUse* uses, size_t count) const {
    if (keep_all_ || count != 2) return true;
    const EdgeUse& u = uses[0];
    const EdgeUse& v = uses[1];
    if (u.polygon == kNoPolygon || v.polygon == kNoPolygon || u.polygon == v.polygon || u.color != v.color) return true;
    const Normal& n = normals_[u.polygon];
    const Normal& m = normals_[v.polygon];
    double cosine = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
    if (cosine == 0.0 && (n == Normal{0, 0, 0} || m == Normal{0, 0, 0})) return true;
    // Neighbours wound the same way run their shared edge in opposite
    // directions; when they do not, one of them is wound backwards.
    if (u.forward == v.forward) cosine = -cosine;
    return !(cosine > cos_limit_);
  }

 private:
  bool keep_all_ = false;
  double cos_limit_ = 1.0;
  std::vector<Normal> normals_;
};

// Whether some piece of polygons, joined through their shared edges, keeps
// none of its edges.
bool has_hidden_surface(const Mesh& mesh, const std::vector<EdgeUse>& uses, const std::vector<Edge>& kept) {
  Pieces pieces(mesh.positions.size());
  for (const EdgeUse& use : uses) {
    if (use.polygon != kNoPolygon) pieces.join(static_cast<uint32_t>(use.key >> 32), static_cast<uint32_t>(use.key));
  }
  std::vector<bool> shown(mesh.positions.size(), false);
  for (const Edge& edge : kept) shown[pieces.find(edge.a)] = true;
  for (const EdgeUse& use : uses) {
    if (use.polygon != kNoPolygon && !shown[pieces.find(static_cast<uint32_t>(use.key >> 32))]) return true;
  }
  return false;
}

std::vector<Dot> lone_dots(const Mesh& mesh, const std::vector<Edge>& kept) {
  std::vector<bool> taken(mesh.positions.size(), false);
  for (const Edge& edge : kept) taken[edge.a] = taken[edge.b] = true;
  std::vector<Dot> dots;
  for (const Dot& dot : mesh.dots) {
    if (taken[dot.vertex]) continue;
    taken[dot.vertex] = true;
    dots.push_back(dot);
  }
  return dots;
}

}  // namespace

EdgeGraph collect_edges(const Mesh& mesh, const EdgeOptions& options) {
  EdgeGraph graph;
  std::vector<EdgeUse> uses = edge_uses(mesh);
  CreaseTest crease(mesh, options);
  size_t dropped = 0;
  for (size_t start = 0; start < uses.size();) {
    size_t end = start + 1;
    while (end < uses.size() && uses[end].key == uses[start].key) ++end;
    ++graph.mesh_edges;
    if (crease.keeps(&uses[start], end - start)) {
      const EdgeUse& first = uses[start];
      graph.edges.push_back({static_cast<uint32_t>(first.key >> 32), static_cast<uint32_t>(first.key), first.color});
    } else {
      ++dropped;
    }
    start = end;
  }
  graph.dots = lone_dots(mesh, graph.edges);
  graph.hidden_surface = dropped > 0 && has_hidden_surface(mesh, uses, graph.edges);
  return graph;
}

size_t used_vertex_count(const EdgeGraph& graph) {
  std::vector<uint32_t> vertices;
  vertices.reserve(graph.edges.size() * 2 + graph.dots.size());
  for (const Edge& edge : graph.edges) {
    vertices.push_back(edge.a);
    vertices.push_back(edge.b);
  }
  for (const Dot& dot : graph.dots) vertices.push_back(dot.vertex);
  std::sort(vertices.begin(), vertices.end());
  return static_cast<size_t>(std::unique(vertices.begin(), vertices.end()) - vertices.begin());
}

}  // namespace convert
