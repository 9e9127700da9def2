// Reading a scene with Assimp into the converter's mesh: every mesh of the
// scene placed by its node's transform, vertices welded by position,
// polygons kept whole (no triangulation), lines as segments and points as
// dots, each coloured by its material, and vertices by their own colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/core/mesh.h"

namespace convert {

// The mesh carries the frame the file was made in: what the file says
// (FBX's axis settings, Collada's up_axis), else its format's convention.
// `warning`, when given, gets one line worth telling the user that did not
// stop the reading (a material library that is named but missing).
// Given `arena_bytes`, a surface far over that arena is clustered as it is
// read (cluster_while_reading), and the whole mesh is never welded.
std::optional<Mesh> read_scene_file(const std::string& path, std::string& error, std::string* warning = nullptr,
                                    uint32_t arena_bytes = 0);
// `hint` is the file's extension without the dot, as for a file name.
std::optional<Mesh> read_scene_memory(const void* data, size_t size, const std::string& hint, std::string& error,
                                      uint32_t arena_bytes = 0);
// STL, PLY and OBJ are read by the converter's own readers (convert/readers/), which
// leave to Assimp any file they do not take.  Told false, every file goes
// to Assimp: for holding the two to the same results.
void use_own_readers(bool used);
// From now on every scene read is left to the end of the process rather
// than freed: for a process that ends once its one file is converted.
void leave_scenes_unfreed();
// Assimp's error text as one line a user can act on.
std::string reader_message(std::string assimp_error);

// Whether a file of this name is one the converter reads, by its extension:
// any that Assimp reads for meshes except ".3d", the viewer's own model files.
bool reads_file_name(std::string_view file_name);

}  // namespace convert
