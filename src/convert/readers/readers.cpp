#include "convert/readers/readers.h"

#include "convert/core/frame.h"
#include "convert/readers/ply.h"
#include "convert/readers/stl.h"

namespace convert {

bool has_own_reader(std::string_view extension) { return extension == "stl" || extension == "ply"; }

std::optional<Mesh> read_own_format(std::string_view bytes, std::string_view extension, uint32_t arena_bytes) {
  std::optional<Mesh> mesh;
  if (extension == "stl") mesh = read_stl(bytes, arena_bytes);
  else if (extension == "ply") mesh = read_ply(bytes, arena_bytes);
  if (!mesh) return std::nullopt;
  // As a file read through Assimp: its format's convention, its reader's turn undone.
  undo_reader_turn(mesh->positions, extension);
  mesh->frame = convention_frame(extension);
  return mesh;
}

}  // namespace convert
