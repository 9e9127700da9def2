#include "convert/core/edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "convert/core/ega_color.h"
#include "convert/core/pieces.h"

namespace convert {

namespace {

constexpr uint32_t kNoPolygon = UINT32_MAX;
constexpr uint32_t kForward = 1u << 31;

// One polygon side or line segment lying on an edge, filed under the
// edge's lower vertex.
struct EdgeUse {
  uint32_t b = 0;  // the higher vertex
  // The polygon's number, or the polygon count plus the segment's; with
  // kForward when the polygon runs from the lower vertex to the higher.
  uint32_t item = 0;
};

using Normal = std::array<double, 3>;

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

// Calls visit(from, to, item) for each side of each polygon's outline, then
// for each segment between two vertices.  Corners repeated in a row
// (welded, or written twice) are one corner; a polygon left with fewer than
// three has no area and no outline of its own.
template <typename Visit>
void for_each_side(const Mesh& mesh, Visit&& visit) {
  std::vector<uint32_t> outline;
  const uint32_t polygons = static_cast<uint32_t>(mesh.polygons.size());
  for (uint32_t p = 0; p < polygons; ++p) {
    const Polygon& polygon = mesh.polygons[p];
    if (polygon.count == 3) {  // most polygons: the same as below, said quickly
      const uint32_t* c = &mesh.corners[polygon.first];
      if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
      visit(c[0], c[1], p);
      visit(c[1], c[2], p);
      visit(c[2], c[0], p);
      continue;
    }
    outline.clear();
    for (uint32_t i = 0; i < polygon.count; ++i) {
      uint32_t corner = mesh.corners[polygon.first + i];
      if (outline.empty() || outline.back() != corner) outline.push_back(corner);
    }
    while (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
    if (outline.size() < 3) continue;
    for (size_t i = 0; i < outline.size(); ++i) visit(outline[i], outline[(i + 1) % outline.size()], p);
  }
  for (uint32_t s = 0; s < mesh.segments.size(); ++s) {
    const Segment& segment = mesh.segments[s];
    if (segment.a != segment.b) visit(segment.a, segment.b, polygons + s);
  }
}

// The uses of each edge together, edges in order of (lower, higher) vertex
// and the uses of one edge in mesh order, polygons first: filed by lower
// vertex (a counting sort), then each vertex's few uses sorted stably.
struct EdgeUses {
  std::vector<uint32_t> first;  // per lower vertex, where its uses begin; the use count at the end
  std::vector<EdgeUse> uses;
};

void sort_by_higher(EdgeUse* begin, EdgeUse* end) {
  auto by_higher = [](const EdgeUse& x, const EdgeUse& y) { return x.b < y.b; };
  if (end - begin < 2) return;  // also a vertex with no uses, whose range may be null
  if (end - begin > 16) {
    std::stable_sort(begin, end, by_higher);
    return;
  }
  for (EdgeUse* at = begin + 1; at < end; ++at) {
    const EdgeUse use = *at;
    EdgeUse* to = at;
    for (; to > begin && by_higher(use, *(to - 1)); --to) *to = *(to - 1);
    *to = use;
  }
}

EdgeUses edge_uses(const Mesh& mesh) {
  EdgeUses filed;
  filed.first.assign(mesh.positions.size() + 1, 0);
  for_each_side(mesh, [&filed](uint32_t from, uint32_t to, uint32_t) { ++filed.first[std::min(from, to) + 1]; });
  std::partial_sum(filed.first.begin(), filed.first.end(), filed.first.begin());
  filed.uses.resize(filed.first.back());
  std::vector<uint32_t> next(filed.first.begin(), filed.first.end() - 1);
  for_each_side(mesh, [&](uint32_t from, uint32_t to, uint32_t item) {
    filed.uses[next[std::min(from, to)]++] = EdgeUse{std::max(from, to), item | (from < to ? kForward : 0u)};
  });
  for (size_t v = 0; v + 1 < filed.first.size(); ++v)
    sort_by_higher(filed.uses.data() + filed.first[v], filed.uses.data() + filed.first[v + 1]);
  return filed;
}

class CreaseTest {
 public:
  CreaseTest(const Mesh& mesh, const EdgeOptions& options)
      : mesh_(mesh),
        keep_all_(options.all_edges || !(options.crease_degrees > 0.0)),
        cos_limit_(std::cos(std::min(options.crease_degrees, 180.0) * std::numbers::pi / 180.0)) {
    if (keep_all_) return;
    normals_.reserve(mesh.polygons.size());
    for (const Polygon& polygon : mesh.polygons) normals_.push_back(polygon_normal(mesh, polygon));
  }

  uint8_t color(const EdgeUse& use) const {
    const uint32_t item = use.item & ~kForward;
    return item < mesh_.polygons.size() ? mesh_.polygons[item].color : mesh_.segments[item - mesh_.polygons.size()].color;
  }

  // An edge is left out only when exactly two polygons of one colour share
  // it and they meet at less than the crease angle.
  bool keeps(const EdgeUse* uses, size_t count) const {
    if (keep_all_ || count != 2) return true;
    const uint32_t u = polygon(uses[0]);
    const uint32_t v = polygon(uses[1]);
    if (u == kNoPolygon || v == kNoPolygon || u == v || mesh_.polygons[u].color != mesh_.polygons[v].color) return true;
    const Normal& n = normals_[u];
    const Normal& m = normals_[v];
    double cosine = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
    if (cosine == 0.0 && (n == Normal{0, 0, 0} || m == Normal{0, 0, 0})) return true;
    // Neighbours wound the same way run their shared edge in opposite
    // directions; when they do not, one of them is wound backwards.
    if ((uses[0].item & kForward) == (uses[1].item & kForward)) cosine = -cosine;
    return !(cosine > cos_limit_);
  }

  uint32_t polygon(const EdgeUse& use) const {
    const uint32_t item = use.item & ~kForward;
    return item < mesh_.polygons.size() ? item : kNoPolygon;
  }

 private:
  const Mesh& mesh_;
  bool keep_all_ = false;
  double cos_limit_ = 1.0;
  std::vector<Normal> normals_;
};

// Whether some piece of polygons, joined through their shared edges, keeps
// none of its edges.
bool has_hidden_surface(const Mesh& mesh, const EdgeUses& filed, const CreaseTest& crease,
                        const std::vector<Edge>& kept) {
  auto polygon_uses = [&](auto&& visit) {
    for (uint32_t a = 0; a + 1 < filed.first.size(); ++a) {
      for (uint32_t i = filed.first[a]; i < filed.first[a + 1]; ++i) {
        if (crease.polygon(filed.uses[i]) != kNoPolygon && !visit(a, filed.uses[i].b)) return false;
      }
    }
    return true;
  };
  // With nothing kept, every piece is hidden.
  if (kept.empty()) return !polygon_uses([](uint32_t, uint32_t) { return false; });
  Pieces pieces(mesh.positions.size());
  polygon_uses([&pieces](uint32_t a, uint32_t b) {
    pieces.join(a, b);
    return true;
  });
  std::vector<bool> shown(mesh.positions.size(), false);
  for (const Edge& edge : kept) shown[pieces.find(edge.a)] = true;
  return !polygon_uses([&](uint32_t a, uint32_t) { return shown[pieces.find(a)]; });
}

std::vector<Dot> lone_dots(const Mesh& mesh, const std::vector<Edge>& kept, VertexPens& pens) {
  std::vector<bool> taken(mesh.positions.size(), false);
  for (const Edge& edge : kept) taken[edge.a] = taken[edge.b] = true;
  std::vector<Dot> dots;
  for (const Dot& dot : mesh.dots) {
    if (taken[dot.vertex]) continue;
    taken[dot.vertex] = true;
    const uint32_t own = vertex_color(mesh, dot.vertex);
    dots.push_back({dot.vertex, own == kNoVertexColor ? dot.color : pens.of(own)});
  }
  return dots;
}

// An edge whose two vertices have colours of their own is drawn in their
// mean's pen colour; else in its first polygon's or segment's.
uint8_t edge_color(const Mesh& mesh, uint32_t a, uint32_t b, uint8_t item_color, VertexPens& pens) {
  if (mesh.vertex_colors.empty()) return item_color;
  const uint32_t from = vertex_color(mesh, a), to = vertex_color(mesh, b);
  return from == kNoVertexColor || to == kNoVertexColor ? item_color : pens.of_mean(from, to);
}

}  // namespace

EdgeGraph collect_edges(const Mesh& mesh, const EdgeOptions& options) {
  EdgeGraph graph;
  const EdgeUses filed = edge_uses(mesh);
  const CreaseTest crease(mesh, options);
  VertexPens pens;
  size_t dropped = 0;
  for (uint32_t a = 0; a + 1 < filed.first.size(); ++a) {
    const uint32_t end_of_vertex = filed.first[a + 1];
    for (uint32_t start = filed.first[a]; start < end_of_vertex;) {
      uint32_t end = start + 1;
      while (end < end_of_vertex && filed.uses[end].b == filed.uses[start].b) ++end;
      ++graph.mesh_edges;
      const uint32_t b = filed.uses[start].b;
      if (crease.keeps(&filed.uses[start], end - start))
        graph.edges.push_back({a, b, edge_color(mesh, a, b, crease.color(filed.uses[start]), pens)});
      else
        ++dropped;
      start = end;
    }
  }
  graph.dots = lone_dots(mesh, graph.edges, pens);
  graph.hidden_surface = dropped > 0 && has_hidden_surface(mesh, filed, crease, graph.edges);
  return graph;
}

size_t used_vertex_count(const EdgeGraph& graph) {
  // Marks rather than a sort: a scanned mesh keeps millions of edges.
  uint32_t highest = 0;
  for (const Edge& edge : graph.edges) highest = std::max({highest, edge.a, edge.b});
  for (const Dot& dot : graph.dots) highest = std::max(highest, dot.vertex);
  std::vector<bool> used(size_t{highest} + 1, false);
  size_t count = 0;
  auto mark = [&](uint32_t v) {
    count += used[v] ? 0 : 1;
    used[v] = true;
  };
  for (const Edge& edge : graph.edges) {
    mark(edge.a);
    mark(edge.b);
  }
  for (const Dot& dot : graph.dots) mark(dot.vertex);
  return count;
}

}  // namespace convert
