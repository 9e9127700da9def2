// What a mesh file's header promises, held against what the file holds,
// before any reader sees it.  Some readers allocate whatever a header
// declares (an OFF header of 24 bytes can ask for gigabytes), and the
// lenient ones turn a truncated file into a partial model without a word.
// Checked here: OFF, PLY (ASCII and binary), STL (ASCII and binary) and the
// first chunk of a binary glTF.
// Nothing is parsed beyond counting: a header not understood here is left
// to the reader, which has its own messages.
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
