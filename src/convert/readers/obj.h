// Wavefront OBJ, read as Assimp 5.2's OBJ reader reads it: "v" lines (x y z,
// x y z w, or x y z r g b with the vertices' own colours), faces of any
// size ("f", v/vt/vn corners, negative indices counted back from the last
// vertex so far), "l" lines as chains of segments, "p" points, "o" and "g"
// splitting the faces into the meshes Assimp makes and in its order, and
// "usemtl" colouring them from the material libraries "mtllib" names, a
// backslash at a line's end joining the next line to it.  A file of "v"
// lines alone is a point cloud.  Numbers are read as Assimp reads them,
// which is not always the nearest float.  Whatever is written in a way this
// reader is not sure Assimp reads the same (comments after a statement,
// free-form curves, names of several words, numbers written oddly) is left
// to Assimp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/core/mesh.h"

namespace convert {

// The files an OBJ names beside itself, as its reader is given them: the
// desktop opens them in the model's directory under the same containment
// rules as every other companion file, the page takes them from the files
// dropped with the model.
class ObjCompanions {
 public:
  virtual ~ObjCompanions() = default;
  // The bytes of the material library the model names `name`; nothing when
  // it cannot be read (the model is then drawn without its colours).
  virtual std::optional<std::string> material_library(std::string_view name) = 0;
  // The mean colour (red, green, blue from 0 to 1) of the texture a
  // material names; nothing when it has none that can be decoded.
  virtual std::optional<std::array<float, 3>> texture_mean(std::string_view name) = 0;
};

// The file's mesh as mesh_parts.h's walk makes it; nothing when the file
// is left to Assimp.  Without `companions`, a file that names a material
// library is left to Assimp.
std::optional<Mesh> read_obj(std::string_view bytes, uint32_t arena_bytes, ObjCompanions* companions = nullptr);

}  // namespace convert
