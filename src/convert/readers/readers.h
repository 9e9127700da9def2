// The converter's own format readers: files read straight from their bytes
// into the one walk of mesh_parts.h, with no general reader between (the
// page then needs none for them).  They take a file only when they read it
// as the general reader (Assimp) would; anything else, a damaged file
// included, is left to it, which has its messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/core/convert_mesh.h"
#include "convert/core/mesh.h"
#include "convert/readers/obj.h"

namespace convert {

// Whether a file of this format (its extension, as extension_of gives it)
// may be read here.
bool has_own_reader(std::string_view extension);

// The mesh of `bytes`, a whole file of the format `extension`, in its
// file's frame: clustered as it is read when far over an arena of
// `arena_bytes` (cluster_parts), else welded exactly.  Nothing when the
// file is left to the general reader.  An OBJ's material libraries and
// textures come through `companions`; without them, an OBJ that names a
// library is left to the general reader.
std::optional<Mesh> read_own_format(std::string_view bytes, std::string_view extension, uint32_t arena_bytes,
                                    ObjCompanions* companions = nullptr);

// A whole file's bytes, named `name`, converted by the readers here (the
// page's way in for these formats; an OBJ's material libraries and
// textures through `companions`).  Nothing, with `error` empty, when the
// file is left to the general reader; nothing and why in `error` when it
// is read but gives no model file.
std::optional<Conversion> convert_own_format(std::string_view bytes, std::string_view name,
                                             const ConvertOptions& options, std::string& error,
                                             ObjCompanions* companions = nullptr);

}  // namespace convert
