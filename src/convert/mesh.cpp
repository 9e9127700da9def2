/*
 * MeshBuilder gathers a mesh whose positions are stored once each, matched by their exact bits,
 * and hands back each position's index for polygons, segments and dots to refer to. vertex looks
 * first in `recent_`, a small table of last hits chosen by hash, then probes `slots_`, an
 * open-addressed table of indices into `mesh_.positions`, and grow rebuilds that table as
 * positions are added. A polygon is a run of corner indices in `mesh_.corners`, so indices from
 * vertex must be taken before the polygon, segment or dot that uses them.
 */
#include "convert/mesh.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace convert {

namespace {

using Bits = std::array<uint32_t, 3>;

// Compared word by word: the library's compare of a whole array is a call.
bool same(const Bits& a, const Bits& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

uint64_t position_hash(const Point3& p) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (float c : p) {
    h ^= std::bit_cast<uint32_t>(c);
    h *= 0x100000001b3ULL;
    // Folds the high bits down after each coordinate, so the low bits that pick a slot depend on
    // the whole value.
    h ^= h >> 29;
  }
  return h;
}

}  // namespace

uint32_t MeshBuilder::vertex(const Point3& position) {
  // -0 and +0 are one position: compare values, and hash the positive zero.
  Point3 key = position;
  // -0.0f == 0.0f is true, so either zero becomes +0; a NaN compares unequal and keeps its own
  // bits.
  for (float& c : key) c = c == 0.0f ? 0.0f : c;
  const uint64_t hash = position_hash(key);
  // Bitwise, so that a not-a-number finds itself and nothing else does.
  const auto bits = std::bit_cast<Bits>(key);
  // A hit here skips the probe; a miss only costs the probe below, which then refreshes this
  // entry.
  Recent& recent = recent_[hash & (kRecentSlots - 1)];
  if (recent.vertex != kEmpty && same(recent.bits, bits)) return recent.vertex;
  // Keeps the table at most half full, so a probe always reaches an empty slot; an empty table
  // grows on the first call, since 2 * (0 + 1) > 0.
  if (2 * (mesh_.positions.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    uint32_t& slot = slots_[at];
    if (slot == kEmpty) {
      // The new index is the count before the push: the third distinct position gets 2.
      slot = static_cast<uint32_t>(mesh_.positions.size());
      mesh_.positions.push_back(key);
      recent = {bits, slot};
      return slot;
    }
    if (same(std::bit_cast<Bits>(mesh_.positions[slot]), bits)) {
      recent = {bits, slot};
      return slot;
    }
  }
}

void MeshBuilder::grow() {
  // Every index is placed again, because where a position lands depends on the mask; starting at
  // 64 and doubling keeps the size a power of two for the masks.
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), kEmpty);
  const size_t mask = slots_.size() - 1;
  for (uint32_t v = 0; v < mesh_.positions.size(); ++v) {
    size_t at = position_hash(mesh_.positions[v]) & mask;
    while (slots_[at] != kEmpty) at = (at + 1) & mask;
    slots_[at] = v;
  }
}

void MeshBuilder::reserve(size_t polygons, size_t corners) {
  mesh_.polygons.reserve(polygons);
  mesh_.corners.reserve(corners);
}

// `first` and `count` address the run just appended to `corners`; an empty list gives a polygon of
// count 0 that still takes a colour.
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
