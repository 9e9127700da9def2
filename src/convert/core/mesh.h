// The converter's own picture of a mesh, free of any file format: welded
// vertex positions, polygons, line segments and points, each with its pen
// colour.  The edge graph, the pen path and the budget work on this alone,
// so they can be tested and fuzzed from plain lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "convert/core/frame.h"

namespace convert {

using Point3 = std::array<float, 3>;

// Pen colours 1 to 15; white where a mesh says nothing.
inline constexpr uint8_t kWhite = 15;
// A vertex's own colour, as scanners give each point theirs: 8 bits of
// sRGB red, green and blue (packed_rgb, ega_color.h); or none.
inline constexpr uint32_t kNoVertexColor = UINT32_MAX;

struct Polygon {
  uint32_t first = 0;  // index of its first corner in Mesh::corners
  uint32_t count = 0;  // corners, at least 3
  uint8_t color = kWhite;
};

struct Segment {
  uint32_t a = 0;
  uint32_t b = 0;
  uint8_t color = kWhite;
};

struct Dot {
  uint32_t vertex = 0;
  uint8_t color = kWhite;
};

struct Mesh {
  std::vector<Point3> positions;
  std::vector<uint32_t> corners;  // the polygons' vertex numbers, one polygon after another
  std::vector<Polygon> polygons;
  std::vector<Segment> segments;
  std::vector<Dot> dots;
  Frame frame = kViewerFrame;  // the frame the positions are in, as the file has them
  // Triangles of the file when it was clustered while read (cluster.h),
  // else 0: the polygons are that clustering's triangles.
  size_t clustered_from_triangles = 0;
  // Each vertex's own colour, kNoVertexColor where it has none; empty when
  // none has one.  A vertex's colour goes before its polygon's, segment's
  // or dot's (edges.h says how an edge is coloured by its two vertices).
  std::vector<uint32_t> vertex_colors;
};

// The vertex's own colour, or kNoVertexColor.
inline uint32_t vertex_color(const Mesh& mesh, uint32_t vertex) {
  return vertex < mesh.vertex_colors.size() ? mesh.vertex_colors[vertex] : kNoVertexColor;
}

// Builds a mesh whose vertices are welded: one vertex for each distinct
// position, whichever part of the scene it came from.  The positions are
// found again through an open-addressed table of vertex numbers, which
// allocates nothing per vertex, behind a small cache of the positions met
// last: a file of separate triangles (STL) names each position about six
// times, mostly in neighbouring triangles, and the cache answers those
// without a trip to the large table.
class MeshBuilder {
 public:
  uint32_t vertex(const Point3& position);
  // The vertex numbers of many positions, the same as `vertex` gives them
  // one after another.  The table slots of a run of positions are fetched
  // ahead of their turn: a large indexed mesh's new positions land all over
  // the table, and one at a time each would wait for memory.
  void vertices(std::span<const Point3> positions, std::span<uint32_t> numbers);
  // Room for a file of this many faces and vertices, when the reader knows them.
  void reserve(size_t faces, size_t file_vertices);
  void polygon(const std::vector<uint32_t>& vertices, uint8_t color);
  void segment(uint32_t a, uint32_t b, uint8_t color);
  void dot(uint32_t vertex, uint8_t color);
  // The vertex's own colour, unless it has one already: a position welded
  // from several of the file's vertices keeps the colour of the first met.
  void vertex_color(uint32_t vertex, uint32_t rgb);
  Mesh take();
  const Mesh& mesh() const { return mesh_; }

 private:
  void grow(size_t slots);
  uint32_t find_or_add(const Point3& key, uint64_t hash);

  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kRecentSlots = 4096;  // 64 KB: stays in the processor's nearest caches
  struct Recent {
    std::array<uint32_t, 3> bits{};  // the position's bits
    uint32_t vertex = kEmpty;
  };
  Mesh mesh_;
  static constexpr uint64_t kEmptySlot = UINT64_MAX;
  // Vertex numbers with part of their hash (mesh.cpp); a power of two of them, at most half full.
  std::vector<uint64_t> slots_;
  std::vector<Recent> recent_ = std::vector<Recent>(kRecentSlots);  // by the low bits of the position's hash
};

}  // namespace convert
