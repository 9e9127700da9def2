// The undirected edges of a mesh that the pen draws: every edge of its
// polygons and every line segment, each once, less the edges between two
// polygons that lie in one plane (the diagonals of a triangulated quad).
// Each is drawn in its first polygon's or segment's colour, or where both
// its vertices have colours of their own, in the pen colour nearest their
// mean: an edge from red to yellow is drawn orange's nearest.  A dot
// alone is drawn in its vertex's own colour, where it has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/core/mesh.h"

namespace convert {

struct EdgeOptions {
  // Edges whose two polygons meet at a smaller angle (between their normals)
  // are left out.
  double crease_degrees = 1.0;
  bool all_edges = false;
};

struct Edge {
  uint32_t a = 0;  // a < b
  uint32_t b = 0;
  uint8_t color = kWhite;
};

struct EdgeGraph {
  std::vector<Edge> edges;  // sorted by (a, b)
  std::vector<Dot> dots;    // points that no edge touches, one per vertex
  size_t mesh_edges = 0;    // distinct edges before any was left out
  // A connected piece of polygons none of whose edges is kept: a surface
  // tessellated finer than the crease angle, which would not show at all.
  bool hidden_surface = false;
};

// The mesh holds fewer than 2^31 polygons and segments together (convert_mesh refuses more).
EdgeGraph collect_edges(const Mesh& mesh, const EdgeOptions& options);

// Distinct vertices that the edges and dots use.
size_t used_vertex_count(const EdgeGraph& graph);

}  // namespace convert
