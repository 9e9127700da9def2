// Conversions that cannot hang their caller.  The mesh readers come from a
// library we do not control, and some loop for ever on a damaged file
// (Assimp 5.2's PLY reader does on a few bytes out of place), so the viewer
// and the command convert in a child process that is stopped after a time
// limit: the user gets a message instead of a program that never answers.
#pragma once

#include <optional>
#include <string>

#include "convert/convert_mesh.h"

namespace convert {

// Long enough for a mesh of tens of millions of triangles on a slow machine.
inline constexpr int kReadLimitSeconds = 60;

// convert_file run in a child process; after `limit_seconds` the child is
// stopped and `error` says so.  A reader that crashes is reported, too.
std::optional<Conversion> convert_file_guarded(const std::string& path, const ConvertOptions& options,
                                               std::string& error, int limit_seconds = kReadLimitSeconds);

}  // namespace convert
