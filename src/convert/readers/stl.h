// STL, binary and ASCII, read as Assimp 5.2's STL reader reads it: a binary
// file is one whose size is its header's triangle count's, a triangle's
// corners are three vertices of its own, and a binary file's facet colours
// (the 16-bit attribute's top bit set; Materialise's "COLOR=" header swaps
// red and blue and gives the colour of the rest) are its vertices' colours.
// An ASCII file is one or more solids, a part each.  Every material is the
// reader's stand-in, so the pen is white.
#pragma once

#include <optional>
#include <string_view>

#include "convert/core/mesh.h"

namespace convert {

// The file's mesh as mesh_parts.h's walk makes it, with the arena as
// read_own_format takes it; nothing when the file is left to Assimp (not a
// whole binary file nor plainly written ASCII solids: its messages say why).
std::optional<Mesh> read_stl(std::string_view bytes, uint32_t arena_bytes);

}  // namespace convert
