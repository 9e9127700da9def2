// A quick, coarse first reduction of a mesh far larger than the arena:
// vertices that share a cell of a cubic grid become one (vertex
// clustering), before the careful simplifier takes the few tens of
// thousands of triangles left down to what fits.  One grid serves every
// colour, so neighbouring colours still meet on shared vertices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/mesh.h"

namespace convert {

// For each vertex, the vertex that stands for its cell: on the finest grid
// (a power of two cells along the longest side of the box of `used`) with
// at most `most_cells` cells holding a used vertex, the member nearest its
// cell's mean.  Vertices not in `used` stand for themselves.
std::vector<uint32_t> cluster_representatives(const std::vector<Point3>& positions, const std::vector<uint32_t>& used,
                                              size_t most_cells);

// The triangles (three corners each) with every corner replaced by its
// representative, less those that collapse and repeats of a triangle with
// the same three vertices; winding and order kept.
std::vector<uint32_t> remap_triangles(const std::vector<uint32_t>& corners,
                                      const std::vector<uint32_t>& representative);

}  // namespace convert
