#include "convert/mesh.h"

#include <bit>
#include <utility>

namespace convert {

size_t MeshBuilder::PositionHash::operator()(const Point3& p) const {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (float c : p) {
    h ^= std::bit_cast<uint32_t>(c);
    h *= 0x100000001b3ULL;
    h ^= h >> 29;
  }
  return static_cast<size_t>(h);
}

uint32_t MeshBuilder::vertex(const Point3& position) {
  // -0 and +0 are one position: compare values, and hash the positive zero.
  Point3 key = position;
  for (float& c : key) c = c == 0.0f ? 0.0f : c;
  auto [it, inserted] = index_.try_emplace(key, static_cast<uint32_t>(mesh_.positions.size()));
  if (inserted) mesh_.positions.push_back(key);
  return it->second;
}

void MeshBuilder::polygon(const std::vector<uint32_t>& vertices, uint8_t color) {
  Polygon polygon;
  polygon.first = static_cast<uint32_t>(mesh_.corners.size());
  polygon.count = static_cast<uint32_t>(vertices.size());
  polygon.color = color;
  mesh_.corners.insert(mesh_.corners.end(), vertices.begin(), vertices.end());
  mesh_.polygons.push_back(polygon);
}

void MeshBuilder::segment(uint32_t a, uint32_t b, uint8_t color) { mesh_.segments.push_back({a, b, color}); }

void MeshBuilder::dot(uint32_t vertex, uint8_t color) { mesh_.dots.push_back({vertex, color}); }

}  // namespace convert
