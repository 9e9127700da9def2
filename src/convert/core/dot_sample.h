// An even spatial sample of a point cloud too large for the arena: the
// cloud's box cut into equal cells, as small as the count allows, and one
// dot kept in each cell that holds any, so dense and sparse parts both show.
#pragma once

#include <cstddef>

#include "convert/core/mesh.h"

namespace convert {

// Dots one arena of this size holds when nothing else is drawn (each is a
// vertex and two strokes, a move and a dot).
size_t dots_that_fit(uint32_t arena_bytes);

// Keeps at most `most` of the mesh's distinct dots, evenly spread, and tells
// whether any were dropped.  The same dots always give the same sample.
bool sample_dots(Mesh& mesh, size_t most);

}  // namespace convert
