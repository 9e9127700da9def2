// Fitting a mesh into the arena: its edge graph and pen path as they are
// when they fit, else the mesh simplified with meshoptimizer (borders kept)
// until they do.  A surface whose every edge the crease filter would leave
// out is finer than the viewer can show, and is simplified too.  A surface
// too rough for careful simplification to bring under the arena (a noisy
// scan) is then simplified coarsely on a grid (meshopt_simplifySloppy)
// until it fits: only lines and points, never simplified, can be too large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/core/edges.h"
#include "convert/core/mesh.h"
#include "convert/core/pen_path.h"

namespace convert {

struct Drawing {
  EdgeGraph graph;
  PenPath path;
  size_t vertices = 0;  // vertices the path uses
  uint64_t bytes = 0;   // of the arena, as the loader counts them
  size_t input_edges = 0;  // distinct edges of the input mesh, before any was left out
  bool simplified = false;
  size_t triangles_before = 0;  // when simplified
  size_t triangles_after = 0;
  // Simplified coarsely past the triangles careful simplifying kept, else 0.
  size_t careful_triangles = 0;
};

// A surface of this many triangles or more, many times what fits, is first
// clustered on a grid, then simplified with care (see cluster.h).
inline constexpr size_t kClusteredFromTriangles = 50'000;

// The most grid cells a surface of at least `triangles` triangles may be
// clustered into as it is read (cluster_while_reading), when it is as far
// over an arena of `arena_bytes` as the simplifier's own clustering asks;
// else 0.
size_t clustering_cells(size_t triangles, uint32_t arena_bytes);

// A count as people read it: 56,400.
std::string with_commas(uint64_t value);

// The drawing of `mesh` within `arena_bytes`, or nothing with the reason in
// `error` when even the simplest form does not fit.  A simplified mesh
// keeps its vertices and their numbers; its polygons are replaced.  A mesh
// clustered as it was read counts as simplified from the file's triangles,
// and is not clustered again.
std::optional<Drawing> fit_drawing(Mesh& mesh, const EdgeOptions& options, uint32_t arena_bytes, std::string& error);

}  // namespace convert
