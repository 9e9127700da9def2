// The pen path over an edge graph: every edge drawn exactly once with the
// pen lifted as seldom as possible.  A connected piece with k vertices of
// odd degree needs max(1, k/2) drawn runs; Hierholzer's walk over the piece
// with its odd vertices paired by pen-up moves gives exactly that, and
// pairing neighbours along a space-filling curve keeps those moves short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/core/edges.h"
#include "convert/core/mesh.h"

namespace convert {

// One entry of the model's stroke list: the pen goes to the vertex, drawing
// in `color`, or only moving when the colour is 0.
struct Stroke {
  uint32_t vertex = 0;  // a vertex number of the mesh
  uint8_t color = 0;
};

struct PenPath {
  std::vector<Stroke> strokes;  // every run begins with a move (colour 0)
  size_t runs = 0;
};

PenPath plan_pen_path(const EdgeGraph& graph, const std::vector<Point3>& positions);

// The fewest runs that can draw the graph: per connected piece of edges
// max(1, odd vertices / 2), and one per dot.
size_t minimum_runs(const EdgeGraph& graph);

}  // namespace convert
