// Random meshes, built from the bytes as plain lists (no file format), run
// through the converter's own code: the edge graph, the pen path and the fit
// into an arena of a size the bytes choose.  Whatever the mesh, every kept
// edge is drawn exactly once, the pen is lifted no more often than the graph
// needs, every run begins with a move, and the model written fits its arena.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "convert_graph_fuzz: %s\n", what);
  std::abort();
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Vertices on a small lattice, so that positions repeat and faces share
// edges and planes; then polygons, segments and dots over them.
convert::Mesh mesh_from(Bytes& bytes) {
  convert::MeshBuilder builder;
  const int vertices = 1 + bytes.next() % 48;
  std::vector<uint32_t> ids;
  for (int i = 0; i < vertices; ++i)
    ids.push_back(builder.vertex({float(bytes.next() % 5), float(bytes.next() % 5), float(bytes.next() % 3)}));
  while (!bytes.empty()) {
    const uint8_t kind = bytes.next() % 4;
    const uint8_t color = static_cast<uint8_t>(1 + bytes.next() % 15);
    if (kind <= 1) {
      std::vector<uint32_t> corners(3 + kind);
      for (uint32_t& c : corners) c = ids[bytes.next() % ids.size()];
      builder.polygon(corners, color);
    } else if (kind == 2) {
      builder.segment(ids[bytes.next() % ids.size()], ids[bytes.next() % ids.size()], color);
    } else {
      builder.dot(ids[bytes.next() % ids.size()], color);
    }
  }
  return builder.take();
}

// The fewest runs, counted here on its own: per piece of edges, half its odd
// vertices or at least one; one per dot.
size_t fewest_runs(const convert::EdgeGraph& graph, size_t vertex_count) {
  std::vector<uint32_t> parent(vertex_count), degree(vertex_count, 0);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&parent](uint32_t v) {
    while (parent[v] != v) v = parent[v];
    return v;
  };
  for (const convert::Edge& e : graph.edges) {
    parent[find(e.a)] = find(e.b);
    ++degree[e.a];
    ++degree[e.b];
  }
  std::map<uint32_t, size_t> odd;
  for (uint32_t v = 0; v < vertex_count; ++v) {
    if (degree[v] > 0) odd[find(v)] += degree[v] % 2;
  }
  size_t runs = graph.dots.size();
  for (const auto& piece : odd) runs += std::max<size_t>(1, piece.second / 2);
  return runs;
}

void check_path(const convert::EdgeGraph& graph, const convert::PenPath& path, size_t vertex_count) {
  std::map<std::pair<uint32_t, uint32_t>, int> drawn;
  size_t moves = 0, dots = 0;
  for (size_t j = 0; j < path.strokes.size(); ++j) {
    const convert::Stroke& s = path.strokes[j];
    if (s.color == 0) {
      ++moves;
      if (j + 1 == path.strokes.size() || path.strokes[j + 1].color == 0) fail("a move not followed by a stroke");
      continue;
    }
    if (j == 0) fail("the path begins with a stroke");
    if (s.color > 15) fail("a colour outside 1 to 15");
    uint32_t a = path.strokes[j - 1].vertex, b = s.vertex;
    if (a == b) ++dots;
    else ++drawn[{std::min(a, b), std::max(a, b)}];
  }
  if (dots != graph.dots.size()) fail("dots drawn differ from the graph's");
  if (drawn.size() != graph.edges.size()) fail("edges drawn differ from the graph's");
  for (const convert::Edge& e : graph.edges) {
    auto it = drawn.find({e.a, e.b});
    if (it == drawn.end() || it->second != 1) fail("an edge not drawn exactly once");
  }
  if (moves != path.runs || moves != fewest_runs(graph, vertex_count)) fail("more pen lifts than the graph needs");
}

void check_model(const std::string& text, uint32_t arena) {
  std::istringstream in(text);
  long n = -1, m = -1;
  in >> n;
  for (long i = 0; i < 3 * n; ++i) {
    float c = 0;
    if (!(in >> c)) fail("a coordinate that does not read back");
  }
  in >> m;
  if (n < 0 || m < 0 || n > 32767 || m > 32767) fail("a count outside 16 bits");
  if (convert::model_bytes(uint64_t(n), uint64_t(m)) > arena) fail("the model does not fit its arena");
  for (long j = 0; j < m; ++j) {
    long vertex = 0, color = -1;
    in >> vertex >> color;
    if (vertex < 1 || vertex > n || color < 0 || color > 15) fail("a stroke outside the model");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  const uint8_t options_byte = bytes.next();
  const uint32_t arena = 64 + uint32_t(bytes.next()) * 4;
  convert::EdgeOptions edges;
  edges.all_edges = options_byte & 1;
  edges.crease_degrees = (options_byte >> 1) % 46;
  convert::Mesh mesh = mesh_from(bytes);

  convert::EdgeGraph graph = convert::collect_edges(mesh, edges);
  check_path(graph, convert::plan_pen_path(graph, mesh.positions), mesh.positions.size());

  convert::ConvertOptions options;
  options.edges = edges;
  options.arena_bytes = arena;
  std::string error;
  if (auto conversion = convert::convert_mesh(std::move(mesh), options, error)) {
    if (conversion->bytes > arena) fail("the conversion's bytes exceed its arena");
    check_model(conversion->text, arena);
  }
  return 0;
}
