// A quick, coarse first reduction of a mesh far larger than the arena:
// vertices that share a cell of a cubic grid become one (vertex
// clustering), before the careful simplifier takes the few tens of
// thousands of triangles left down to what fits.  One grid serves every
// colour, so neighbouring colours still meet on shared vertices.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/core/mesh.h"
#include "convert/core/mesh_parts.h"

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

// A mesh far larger than the arena, clustered as it is read: the parts'
// vertices joined on the finest grid (as cluster_representatives picks it)
// with at most `most_cells` occupied cells, each cell's vertex its member
// nearest the centre of the box around the cell's vertices (the first of
// equals, in the parts' order), and the polygons as the triangles that do
// not collapse, each once in its colour.  Unlike the mean of the vertices,
// the box's centre is the same whether a file names a shared position once
// (an indexed mesh) or once for each face (STL), so both draw alike.
// The mesh records the triangles it was clustered from; each cell's vertex
// keeps its member's own colour.  Nothing when
// clustering is not the way: a grid fine enough to keep every vertex apart
// holds at most `most_cells` cells already, no triangle is left, or a face
// is not a polygon, a corner index is out of range, a coordinate is not
// finite; the mesh is then welded exactly.
std::optional<Mesh> cluster_while_reading(const MeshParts& parts, size_t most_cells);

}  // namespace convert
