/*
 * Reads the converter's own formats (STL, PLY, OBJ) from their bytes and turns the result into a
 * Conversion. read_own_format sends the bytes to the reader for the extension, then puts the mesh
 * in that format's convention frame. convert_own_format checks the extension and the frame option,
 * reads, then converts, using `error` to tell a file left to Assimp (empty) from a failed one.
 */
#include "convert/readers/readers.h"

#include <utility>

#include "convert/core/budget.h"
#include "convert/core/frame.h"
#include "convert/readers/obj.h"
#include "convert/readers/ply.h"
#include "convert/readers/stl.h"

namespace convert {

bool has_own_reader(std::string_view extension) {
  return extension == "stl" || extension == "ply" || extension == "obj";
}

std::optional<Mesh> read_own_format(std::string_view bytes, std::string_view extension, uint32_t arena_bytes,
                                    ObjCompanions* companions) {
  std::optional<Mesh> mesh;
  if (extension == "stl") mesh = read_stl(bytes, arena_bytes);
  else if (extension == "ply") mesh = read_ply(bytes, arena_bytes);
  else if (extension == "obj") mesh = read_obj(bytes, arena_bytes, companions);
  // Any reader's nothing is passed on as is, so the caller falls back to the general reader.
  if (!mesh) return std::nullopt;
  // As a file read through Assimp: its format's convention, its reader's turn undone.
  undo_reader_turn(mesh->positions, extension);
  mesh->frame = convention_frame(extension);
  return mesh;
}

std::optional<Conversion> convert_own_format(std::string_view bytes, std::string_view name,
                                             const ConvertOptions& options, std::string& error,
                                             ObjCompanions* companions) {
  error.clear();
  const std::string extension = extension_of(name);
  // An unknown extension gives nothing with `error` already cleared, which means the file is left
  // to the general reader.
  if (!has_own_reader(extension)) return std::nullopt;
  // A bad frame choice is reported before any bytes are read, so it fails even for a file that a
  // reader here would leave.
  if (auto problem = choice_problem(options.frame)) {
    error = *problem;
    return std::nullopt;
  }
  std::optional<Mesh> mesh =
      read_own_format(bytes, extension, options.arena_bytes ? options.arena_bytes : default_arena_bytes(), companions);
  if (!mesh) return std::nullopt;
  std::optional<Conversion> conversion = convert_mesh(std::move(*mesh), options, error);
  // A failed conversion always carries a message, since an empty `error` would mean the file is
  // left to the general reader.
  if (!conversion && error.empty()) error = "cannot be converted";
  return conversion;
}

}  // namespace convert
