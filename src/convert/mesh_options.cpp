/*
 * Reads the mesh-drawing options into ConvertOptions through the rows in kMeshRows, so the wording
 * of every refusal comes from those rows. A caller asks is_mesh_option first and passes only names
 * it accepts to read_mesh_option, which takes each word alone. check_mesh_options then judges the
 * up and front choices together.
 */
#include "convert/mesh_options.h"

namespace convert {

bool is_mesh_option(std::string_view name) { return cli::find_row(kMeshRows, name) != nullptr; }

// --up and --front take "z" for "+z" too, beyond the words a shell offers.
std::optional<std::string> read_mesh_option(std::string_view name, std::optional<std::string_view> value,
                                            ConvertOptions& options) {
  // Dereferenced without a check: the name must be one of kMeshRows, as is_mesh_option tells.
  const cli::OptionRow& row = *cli::find_row(kMeshRows, name);
  // --all-edges is the only row of kind none.
  if (row.kind == cli::ValueKind::none) {
    if (value) return cli::refusal(row, *value);
    options.edges.all_edges = true;
    return std::nullopt;
  }
  if (!value) return std::string(name) + " needs a value: " + std::string(name) + "=...";
  if (row.kind == cli::ValueKind::choice) {
    // parse_direction, not read_value, reads the axis, so it can take words beyond the row's
    // choices.
    auto direction = parse_direction(*value);
    if (!direction) return cli::refusal(row, *value);
    (name == "--up" ? options.frame.up : options.frame.front) = direction;
    return std::nullopt;
  }
  const cli::Reading reading = cli::read_value(row, *value);
  if (reading.refusal) return reading.refusal;
  // --color's row takes whole numbers from 1 to 15 only, so the cast below cannot overflow.
  if (name == "--crease") options.edges.crease_degrees = reading.number;
  else options.color = static_cast<uint8_t>(reading.number);
  return std::nullopt;
}

std::optional<std::string> check_mesh_options(const ConvertOptions& options) {
  return choice_problem(options.frame);
}

bool same_drawing(const ConvertOptions& a, const ConvertOptions& b) {
  // `arena_bytes` counts too, though no row here sets it.
  return a.edges.crease_degrees == b.edges.crease_degrees && a.edges.all_edges == b.edges.all_edges &&
         a.color == b.color && a.arena_bytes == b.arena_bytes && a.frame.up == b.frame.up &&
         a.frame.front == b.frame.front;
}

}  // namespace convert
