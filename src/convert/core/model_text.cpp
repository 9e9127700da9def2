/*
 * Writes the viewer's model text: model_text numbers only the vertices the strokes reach, lists
 * their coordinates through float_text, then every stroke by that number.
 */
#include "convert/core/model_text.h"

#include <charconv>
#include <limits>

namespace convert {

std::string float_text(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Should to_chars report an error, the coordinate is written as "0".
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string model_text(const std::vector<Point3>& positions, const PenPath& path) {
  constexpr uint32_t kUnnumbered = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> number(positions.size(), kUnnumbered);
  std::vector<uint32_t> order;
  for (const Stroke& stroke : path.strokes) {
    // Numbers start at 1 and a revisit keeps the first one: strokes to 7, 2, 7 write vertex 7 as 1
    // and vertex 2 as 2.
    if (number[stroke.vertex] != kUnnumbered) continue;
    number[stroke.vertex] = static_cast<uint32_t>(order.size() + 1);
    order.push_back(stroke.vertex);
  }
  std::string text = std::to_string(order.size()) + "\n";
  for (uint32_t v : order) {
    const Point3& p = positions[v];
    text += float_text(p[0]) + " " + float_text(p[1]) + " " + float_text(p[2]) + "\n";
  }
  text += std::to_string(path.strokes.size()) + "\n";
  for (const Stroke& stroke : path.strokes) {
    // Moves are written too, with colour 0.
    text += std::to_string(number[stroke.vertex]) + " " + std::to_string(stroke.color) + "\n";
  }
  return text;
}

}  // namespace convert
