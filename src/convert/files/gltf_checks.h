// What a glTF file's JSON says of its node graph and its data, held against
// itself before Assimp reads it.  Assimp 5.2 copies a node once for every
// path that reaches it (a node with two parents, nested 24 deep, is sixteen
// million copies from 2 KB), and it reads a sparse accessor's indices and
// values wherever their numbers point, past the end of its buffer; both are
// refused here, as glTF itself forbids them.
// Only what can be known from the file itself is checked: a buffer kept in
// a file of its own is measured by the reader, which refuses a short one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert {

// Why the glTF `json` cannot be read safely; nothing when it may be.
// `binary` is a GLB's binary chunk (buffer 0 without a name), if any.
std::optional<std::string> check_gltf(std::string_view json, std::optional<std::string_view> binary);

// The same for a whole file: a GLB (by its magic) or a JSON glTF (an object
// with an "asset"); any other file passes.
std::optional<std::string> check_gltf_file(std::string_view bytes);

}  // namespace convert
