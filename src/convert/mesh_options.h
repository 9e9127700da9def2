// The options that say how a mesh is drawn, shared by korvantise-convert and
// korvantise (for meshes it opens): --crease, --all-edges, --color, --up and
// --front.  One parser, so that both commands take the same words and say
// the same about a wrong one (the page's controls give only valid values).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/core/convert_mesh.h"

namespace convert {

// Whether `name` ("--crease") is one of them.
bool is_mesh_option(std::string_view name);

// Reads one of them into `options`; `value` is what follows '=', none for a
// bare word.  The message of a wrong one, else nothing.
std::optional<std::string> read_mesh_option(std::string_view name, std::optional<std::string_view> value,
                                            ConvertOptions& options);

// What is wrong with the options taken together, if anything.
std::optional<std::string> check_mesh_options(const ConvertOptions& options);

// Whether two sets of options draw a mesh alike.
bool same_drawing(const ConvertOptions& a, const ConvertOptions& b);

}  // namespace convert
