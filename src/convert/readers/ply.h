// PLY, ASCII and binary (either byte order), read as Assimp 5.2's PLY reader
// reads it: the "vertex" element's x, y and z, its red, green, blue and alpha
// as the vertices' own colours (scaled by their type as Assimp scales them,
// a missing channel 0), the "face" element's vertex_indices (or
// vertex_index) as polygons of any size, and every other element and
// property skipped.  A file without faces is a point cloud.  The material
// is Assimp's white stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/core/mesh.h"

namespace convert {

// The file's mesh as mesh_parts.h's walk makes it; nothing when the file is
// left to Assimp: a header or body not plainly written, materials, triangle
// strips, texture files, an index out of range.
std::optional<Mesh> read_ply(std::string_view bytes, uint32_t arena_bytes);

}  // namespace convert
