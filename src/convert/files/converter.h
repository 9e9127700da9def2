// A mesh file, in any format Assimp reads, as the text of a model file that
// the viewer loads with the memory given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "convert/core/convert_mesh.h"

namespace convert {

// The conversion, or nothing with a one-line reason in `error`.
std::optional<Conversion> convert_file(const std::string& path, const ConvertOptions& options, std::string& error);
std::optional<Conversion> convert_memory(const void* data, size_t size, const std::string& hint,
                                         const ConvertOptions& options, std::string& error);

}  // namespace convert
