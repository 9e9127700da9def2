#include "convert/core/mesh.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace convert {

namespace {

using Bits = std::array<uint32_t, 3>;

// Compared word by word: the library's compare of a whole array is a call.
bool same(const Bits& a, const Bits& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Every bit of the position reaches every bit of the hash (a multiply and
// the final mix of MurmurHash3), so that round coordinates, whose low bits
// are all zero, spread over the table as well as any.
uint64_t position_hash(const Point3& p) {
  const auto bits = std::bit_cast<Bits>(p);
  uint64_t h = ((uint64_t{bits[0]} << 32) | bits[1]) * 0x9E3779B97F4A7C15ULL ^ uint64_t{bits[2]} * 0xC2B2AE3D27D4EB4FULL;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

// A table slot: the vertex number, and above it the high half of its
// position's hash, which settles most comparisons without reading the position.
uint64_t slot_of(uint64_t hash, uint32_t vertex) { return (hash & 0xFFFFFFFF00000000ULL) | vertex; }

// -0 and +0 are one position: compare values, and hash the positive zero.
Point3 weld_key(const Point3& position) {
  Point3 key = position;
  for (float& c : key) c = c == 0.0f ? 0.0f : c;
  return key;
}

// How many positions `vertices` hashes and fetches ahead as one run.
constexpr size_t kRunPositions = 64;

}  // namespace

uint32_t MeshBuilder::vertex(const Point3& position) {
  const Point3 key = weld_key(position);
  const uint64_t hash = position_hash(key);
  if (2 * (mesh_.positions.size() + 1) > slots_.size()) grow(std::max<size_t>(64, slots_.size() * 2));
  return find_or_add(key, hash);
}

void MeshBuilder::vertices(std::span<const Point3> positions, std::span<uint32_t> numbers) {
  std::array<Point3, kRunPositions> keys{};
  std::array<uint64_t, kRunPositions> hashes{};
  std::array<uint8_t, kRunPositions> missed{};  // the run's positions the cache did not answer
  for (size_t start = 0; start < positions.size(); start += kRunPositions) {
    const size_t count = std::min(kRunPositions, positions.size() - start);
    // The table is grown for the whole run first, so that the slots fetched stay the slots used.
    while (2 * (mesh_.positions.size() + count) > slots_.size()) grow(std::max<size_t>(64, slots_.size() * 2));
    const size_t mask = slots_.size() - 1;
    size_t misses = 0;
    for (size_t i = 0; i < count; ++i) {
      keys[i] = weld_key(positions[start + i]);
      hashes[i] = position_hash(keys[i]);
      // A position the cache answers is welded already and needs no slot
      // (most of a file of separate triangles): its number stands whatever
      // the run adds before it.
      const Recent& recent = recent_[hashes[i] & (kRecentSlots - 1)];
      if (recent.vertex != kEmpty && same(recent.bits, std::bit_cast<Bits>(keys[i]))) {
        numbers[start + i] = recent.vertex;
        continue;
      }
      __builtin_prefetch(&slots_[(hashes[i] >> 12) & mask]);
      missed[misses++] = static_cast<uint8_t>(i);
    }
    for (size_t k = 0; k < misses; ++k) numbers[start + missed[k]] = find_or_add(keys[missed[k]], hashes[missed[k]]);
  }
}

uint32_t MeshBuilder::find_or_add(const Point3& key, uint64_t hash) {
  // Bitwise, so that a not-a-number finds itself and nothing else does.
  const auto bits = std::bit_cast<Bits>(key);
  Recent& recent = recent_[hash & (kRecentSlots - 1)];
  if (recent.vertex != kEmpty && same(recent.bits, bits)) return recent.vertex;
  const size_t mask = slots_.size() - 1;
  for (size_t at = (hash >> 12) & mask;; at = (at + 1) & mask) {
    uint64_t& slot = slots_[at];
    if (slot == kEmptySlot) {
      const uint32_t vertex = static_cast<uint32_t>(mesh_.positions.size());
      slot = slot_of(hash, vertex);
      mesh_.positions.push_back(key);
      recent = {bits, vertex};
      return vertex;
    }
    const uint32_t vertex = static_cast<uint32_t>(slot);
    if (slot == slot_of(hash, vertex) && same(std::bit_cast<Bits>(mesh_.positions[vertex]), bits)) {
      recent = {bits, vertex};
      return vertex;
    }
  }
}

void MeshBuilder::grow(size_t slots) {
  slots_.assign(slots, kEmptySlot);
  const size_t mask = slots_.size() - 1;
  for (uint32_t v = 0; v < mesh_.positions.size(); ++v) {
    const uint64_t hash = position_hash(mesh_.positions[v]);
    size_t at = (hash >> 12) & mask;
    while (slots_[at] != kEmptySlot) at = (at + 1) & mask;
    slots_[at] = slot_of(hash, v);
  }
}

void MeshBuilder::reserve(size_t faces, size_t file_vertices) {
  // Most faces are triangles; a closed surface of triangles has about half
  // as many vertices, and a file that names each triangle's corners apart
  // (STL) has six times as many.
  mesh_.polygons.reserve(faces);
  mesh_.corners.reserve(3 * faces);
  const size_t vertices = std::min(file_vertices, faces / 2 + 1);
  mesh_.positions.reserve(vertices);
  if (2 * vertices > slots_.size()) grow(std::bit_ceil(2 * vertices));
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

void MeshBuilder::vertex_color(uint32_t vertex, uint32_t rgb) {
  std::vector<uint32_t>& colors = mesh_.vertex_colors;
  if (rgb == kNoVertexColor || vertex >= mesh_.positions.size()) return;
  if (colors.size() <= vertex) colors.resize(mesh_.positions.size(), kNoVertexColor);
  if (colors[vertex] == kNoVertexColor) colors[vertex] = rgb;
}

Mesh MeshBuilder::take() {
  if (!mesh_.vertex_colors.empty()) mesh_.vertex_colors.resize(mesh_.positions.size(), kNoVertexColor);
  return std::move(mesh_);
}

}  // namespace convert
