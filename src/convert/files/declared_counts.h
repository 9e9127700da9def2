// What a mesh file's header promises, held against what the file holds,
// before any reader sees it.  Some readers allocate whatever a header
// declares (an OFF header of 24 bytes can ask for gigabytes), and the
// lenient ones turn a truncated file into a partial model without a word.
// Checked here: OFF, PLY (ASCII and binary), STL (ASCII and binary) and the
// first chunk of a binary glTF; and, beyond counting, a glTF's node graph
// and accessors (gltf_checks.h) and a Collada scene's instanced nodes
// (collada_nodes.h).  A file is checked as every reader that may take it
// would read it: Assimp gives a file that its name's reader declines to any
// reader that recognises its first bytes, so the headers are found by those
// bytes and read as loosely as the readers read them (an OFF file's letter
// prefixes or missing "OFF", a PLY header's lines the reader skips).
// A header not understood here is left to the reader, which has its own
// messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert {

// Why `bytes`, a whole file whose name ends in `extension` (without the
// dot, any case), cannot be the mesh its header declares; nothing when it
// may be.
std::optional<std::string> check_declared_counts(std::string_view bytes, std::string_view extension);

// The same for a file on disk, mapped rather than read (only the formats
// checked here are read beyond their first bytes).
std::optional<std::string> check_declared_counts_of_file(const std::string& path);

}  // namespace convert
