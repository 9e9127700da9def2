// The options that say how a mesh is drawn, shared by korvantise-convert and
// korvantise (for meshes it opens): --crease, --all-edges, --color, --up and
// --front.  One parser, so that both commands take the same words and say
// the same about a wrong one; the page builds its controls from the same
// rows, so that it offers only what both take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/core/convert_mesh.h"
#include "convert/option_table.h"
#include "platform/machine/config.h"

namespace convert {

// Their rows without help: the values they take and the words refusing
// others, one for both programs.
inline constexpr cli::OptionRow kMeshRows[] = {
    cli::choice("--up", "+x|-x|+y|-y|+z|-z", "", "AXIS", "an axis"),
    cli::choice("--front", "+x|-x|+y|-y|+z|-z", "", "AXIS", "an axis"),
    cli::number("--crease", "DEG", {.low = 0, .high = 180}, "an angle", "", " degrees").defaulting_to("1"),
    cli::flag("--all-edges", ""),
    cli::number("--color", "N", {.low = 1, .high = 15, .whole = true}, "a colour number", ""),
};

static_assert(cli::states(kMeshRows[2].default_value, EdgeOptions{}.crease_degrees),
              "--crease's row states the converter's own default");

// --memory's default as both commands state it: the viewer's own.
inline constexpr std::string_view kDefaultMemory = "560000";
static_assert(cli::states(kDefaultMemory, platform::kDefaultDosFreeBytes), "--memory's default is the viewer's");

// The row of `name`, one of them, with the help its program words for it.
constexpr cli::OptionRow mesh_row(std::string_view name, std::string_view help) {
  for (cli::OptionRow row : kMeshRows) {
    if (row.name != name) continue;
    row.help = help;
    return row;
  }
  return {};
}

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
