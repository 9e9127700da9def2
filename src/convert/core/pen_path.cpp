#include "convert/core/pen_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "convert/core/pieces.h"

namespace convert {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// The graph on its own vertices, numbered 0.. in order of their mesh numbers.
struct LocalGraph {
  std::vector<uint32_t> mesh_vertex;  // local -> mesh number
  std::vector<uint32_t> ends;         // edge e joins ends[2e] and ends[2e + 1]
  std::vector<uint8_t> colors;        // per edge; 0 for a pen-up pairing
  size_t real_edges = 0;
};

LocalGraph localise(const EdgeGraph& graph) {
  LocalGraph local;
  for (const Edge& edge : graph.edges) {
    local.mesh_vertex.push_back(edge.a);
    local.mesh_vertex.push_back(edge.b);
  }
  std::sort(local.mesh_vertex.begin(), local.mesh_vertex.end());
  local.mesh_vertex.erase(std::unique(local.mesh_vertex.begin(), local.mesh_vertex.end()), local.mesh_vertex.end());
  auto number = [&local](uint32_t mesh) {
    return static_cast<uint32_t>(std::lower_bound(local.mesh_vertex.begin(), local.mesh_vertex.end(), mesh) -
                                 local.mesh_vertex.begin());
  };
  for (const Edge& edge : graph.edges) {
    local.ends.push_back(number(edge.a));
    local.ends.push_back(number(edge.b));
    local.colors.push_back(edge.color);
  }
  local.real_edges = graph.edges.size();
  return local;
}

// Position along a Z-order curve through the box of the points, 21 bits an axis.
class MortonKeys {
 public:
  explicit MortonKeys(const std::vector<Point3>& points) {
    for (int axis = 0; axis < 3; ++axis) {
      low_[axis] = std::numeric_limits<double>::max();
      double high = std::numeric_limits<double>::lowest();
      for (const Point3& p : points) {
        low_[axis] = std::min(low_[axis], double{p[axis]});
        high = std::max(high, double{p[axis]});
      }
      double extent = high - low_[axis];
      scale_[axis] = extent > 0.0 && std::isfinite(extent) ? kCells / extent : 0.0;
    }
  }
  uint64_t key(const Point3& p) const {
    uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
      double cell = (double{p[axis]} - low_[axis]) * scale_[axis];
      uint64_t bits = cell > 0.0 ? static_cast<uint64_t>(std::min(cell, kCells)) : 0;
      for (int bit = 0; bit < 21; ++bit) key |= ((bits >> bit) & 1u) << (3 * bit + axis);
    }
    return key;
  }

 private:
  static constexpr double kCells = double((1u << 21) - 1);
  double low_[3] = {0, 0, 0};
  double scale_[3] = {0, 0, 0};
};

// Pairs the odd vertices of each piece, neighbours along the curve, with
// pen-up edges; afterwards every degree is even.
void pair_odd_vertices(LocalGraph& local, Pieces& pieces, const std::vector<uint64_t>& keys) {
  std::vector<uint32_t> degree(local.mesh_vertex.size(), 0);
  for (uint32_t end : local.ends) ++degree[end];
  std::vector<uint32_t> odd;
  for (uint32_t v = 0; v < degree.size(); ++v) {
    if (degree[v] % 2) odd.push_back(v);
  }
  std::vector<uint32_t> piece_of(odd.size());
  for (size_t i = 0; i < odd.size(); ++i) piece_of[i] = pieces.find(odd[i]);
  std::vector<size_t> order(odd.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    if (piece_of[x] != piece_of[y]) return piece_of[x] < piece_of[y];
    if (keys[odd[x]] != keys[odd[y]]) return keys[odd[x]] < keys[odd[y]];
    return odd[x] < odd[y];
  });
  // Each piece has an even number of odd vertices.
  for (size_t i = 0; i + 1 < order.size(); i += 2) {
    local.ends.push_back(odd[order[i]]);
    local.ends.push_back(odd[order[i + 1]]);
    local.colors.push_back(0);
  }
}

struct Adjacency {
  std::vector<uint32_t> first;  // per vertex, into edges; one past the last vertex at the end
  std::vector<uint32_t> edges;
};

Adjacency adjacency(const LocalGraph& local) {
  Adjacency adj;
  adj.first.assign(local.mesh_vertex.size() + 1, 0);
  for (uint32_t end : local.ends) ++adj.first[end + 1];
  std::partial_sum(adj.first.begin(), adj.first.end(), adj.first.begin());
  adj.edges.resize(local.ends.size());
  std::vector<uint32_t> fill(adj.first.begin(), adj.first.end() - 1);
  for (uint32_t i = 0; i < local.ends.size(); ++i) adj.edges[fill[local.ends[i]]++] = i / 2;
  return adj;
}

// A step of a closed walk: arriving at `vertex` over `edge` (kNone first).
struct Step {
  uint32_t vertex = 0;
  uint32_t edge = kNone;
};

class EulerWalker {
 public:
  EulerWalker(const LocalGraph& local, const Adjacency& adj)
      : local_(local), adj_(adj), next_(adj.first.begin(), adj.first.end() - 1), used_(local.colors.size(), false) {}

  // Hierholzer's closed walk over every edge of the piece of `start`.
  std::vector<Step> walk(uint32_t start) {
    std::vector<Step> stack{{start, kNone}};
    std::vector<Step> circuit;
    while (!stack.empty()) {
      uint32_t v = stack.back().vertex;
      uint32_t& at = next_[v];
      while (at < adj_.first[v + 1] && used_[adj_.edges[at]]) ++at;
      if (at == adj_.first[v + 1]) {
        circuit.push_back(stack.back());
        stack.pop_back();
        continue;
      }
      uint32_t e = adj_.edges[at++];
      used_[e] = true;
      uint32_t w = local_.ends[2 * e] == v ? local_.ends[2 * e + 1] : local_.ends[2 * e];
      stack.push_back({w, e});
    }
    // Popped in reverse; each step's edge leads from the step before it.
    std::reverse(circuit.begin(), circuit.end());
    return circuit;
  }

 private:
  const LocalGraph& local_;
  const Adjacency& adj_;
  std::vector<uint32_t> next_;
  std::vector<bool> used_;
};

class PathWriter {
 public:
  PathWriter(const LocalGraph& local, PenPath& path) : local_(local), path_(path) {}

  // The circuit cut at its pen-up edges, beginning just behind one of them
  // so that the last one, which would only move the pen, is left off.
  void circuit(const std::vector<Step>& steps) {
    size_t length = steps.size() - 1;  // steps[0] and steps[length] are the same vertex
    size_t cut = 0;
    for (size_t i = 1; i <= length; ++i) {
      if (is_pen_up(steps[i].edge)) {
        cut = i;
        break;
      }
    }
    move(steps[cut].vertex);
    for (size_t k = 1; k < length || (cut == 0 && k == length); ++k) {
      const Step& step = steps[(cut + k - 1) % length + 1];
      if (is_pen_up(step.edge)) move(step.vertex);
      else path_.strokes.push_back({local_.mesh_vertex[step.vertex], local_.colors[step.edge]});
    }
  }

  void move(uint32_t vertex) {
    path_.strokes.push_back({local_.mesh_vertex[vertex], 0});
    ++path_.runs;
  }

 private:
  bool is_pen_up(uint32_t edge) const { return edge != kNone && local_.colors[edge] == 0; }
  const LocalGraph& local_;
  PenPath& path_;
};

// Where each piece and each dot is drawn from, in curve order so that the
// moves between them stay short.
struct Start {
  uint64_t key = 0;
  uint32_t item = 0;  // a piece's lowest local vertex, or the vertex count plus a dot's index
};

std::vector<Start> drawing_order(const LocalGraph& local, Pieces& pieces, size_t dots,
                                 const std::vector<uint64_t>& keys) {
  std::vector<Start> starts;
  for (uint32_t v = 0; v < local.mesh_vertex.size(); ++v) {
    if (pieces.find(v) == v) starts.push_back({keys[v], v});
  }
  for (uint32_t d = 0; d < dots; ++d) {
    uint32_t item = static_cast<uint32_t>(local.mesh_vertex.size()) + d;
    starts.push_back({keys[item], item});
  }
  std::sort(starts.begin(), starts.end(),
            [](const Start& x, const Start& y) { return x.key != y.key ? x.key < y.key : x.item < y.item; });
  return starts;
}

// Curve keys of the graph's vertices, then of its dots.
std::vector<uint64_t> curve_keys(const LocalGraph& local, const EdgeGraph& graph,
                                 const std::vector<Point3>& positions) {
  std::vector<Point3> points;
  for (uint32_t v : local.mesh_vertex) points.push_back(positions[v]);
  for (const Dot& dot : graph.dots) points.push_back(positions[dot.vertex]);
  MortonKeys morton(points);
  std::vector<uint64_t> keys;
  keys.reserve(points.size());
  for (const Point3& p : points) keys.push_back(morton.key(p));
  return keys;
}

}  // namespace

PenPath plan_pen_path(const EdgeGraph& graph, const std::vector<Point3>& positions) {
  LocalGraph local = localise(graph);
  Pieces pieces(local.mesh_vertex.size());
  for (size_t e = 0; e < local.real_edges; ++e) pieces.join(local.ends[2 * e], local.ends[2 * e + 1]);
  std::vector<uint64_t> keys = curve_keys(local, graph, positions);
  pair_odd_vertices(local, pieces, keys);
  Adjacency adj = adjacency(local);

  PenPath path;
  EulerWalker walker(local, adj);
  PathWriter writer(local, path);
  for (const Start& start : drawing_order(local, pieces, graph.dots.size(), keys)) {
    if (start.item < local.mesh_vertex.size()) {
      writer.circuit(walker.walk(start.item));
      continue;
    }
    const Dot& dot = graph.dots[start.item - local.mesh_vertex.size()];
    path.strokes.push_back({dot.vertex, 0});
    path.strokes.push_back({dot.vertex, dot.color});
    ++path.runs;
  }
  return path;
}

size_t minimum_runs(const EdgeGraph& graph) {
  LocalGraph local = localise(graph);
  Pieces pieces(local.mesh_vertex.size());
  std::vector<uint32_t> degree(local.mesh_vertex.size(), 0);
  for (size_t e = 0; e < local.real_edges; ++e) {
    pieces.join(local.ends[2 * e], local.ends[2 * e + 1]);
    ++degree[local.ends[2 * e]];
    ++degree[local.ends[2 * e + 1]];
  }
  std::vector<size_t> odd(local.mesh_vertex.size(), 0);
  for (uint32_t v = 0; v < degree.size(); ++v) odd[pieces.find(v)] += degree[v] % 2;
  size_t runs = graph.dots.size();
  for (uint32_t v = 0; v < degree.size(); ++v) {
    if (pieces.find(v) == v) runs += std::max<size_t>(1, odd[v] / 2);
  }
  return runs;
}

}  // namespace convert
