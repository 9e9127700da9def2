#include "convert/mesh_options.h"

#include <cmath>

#include "convert/option_table.h"

namespace convert {

namespace {

constexpr std::string_view kValued[] = {"--crease", "--color", "--up", "--front"};

std::optional<std::string> read_value(std::string_view name, std::string_view value, ConvertOptions& options) {
  const std::string shown(value);
  if (name == "--crease") {
    auto degrees = cli::parse_number<double>(value);
    if (!degrees || !std::isfinite(*degrees) || *degrees < 0 || *degrees > 180)
      return "--crease needs an angle from 0 to 180 degrees, not '" + shown + "'";
    options.edges.crease_degrees = *degrees;
  } else if (name == "--color") {
    auto color = cli::parse_number<int>(value);
    if (!color || *color < 1 || *color > 15) return "--color needs a colour number from 1 to 15, not '" + shown + "'";
    options.color = static_cast<uint8_t>(*color);
  } else {
    auto direction = parse_direction(value);
    if (!direction) return std::string(name) + " needs an axis: +x, -x, +y, -y, +z or -z, not '" + shown + "'";
    (name == "--up" ? options.frame.up : options.frame.front) = direction;
  }
  return std::nullopt;
}

}  // namespace

bool is_mesh_option(std::string_view name) {
  if (name == "--all-edges") return true;
  for (std::string_view known : kValued) {
    if (known == name) return true;
  }
  return false;
}

std::optional<std::string> read_mesh_option(std::string_view name, std::optional<std::string_view> value,
                                            ConvertOptions& options) {
  if (name == "--all-edges") {
    if (value) return std::string("--all-edges takes no value");
    options.edges.all_edges = true;
    return std::nullopt;
  }
  if (!value) return std::string(name) + " needs a value: " + std::string(name) + "=...";
  return read_value(name, *value, options);
}

std::optional<std::string> check_mesh_options(const ConvertOptions& options) {
  return choice_problem(options.frame);
}

bool same_drawing(const ConvertOptions& a, const ConvertOptions& b) {
  return a.edges.crease_degrees == b.edges.crease_degrees && a.edges.all_edges == b.edges.all_edges &&
         a.color == b.color && a.arena_bytes == b.arena_bytes && a.frame.up == b.frame.up &&
         a.frame.front == b.frame.front;
}

}  // namespace convert
