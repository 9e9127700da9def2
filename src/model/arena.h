// Model data lives in the arena, in the program's data segment.  This room
// holds its layout, the one place that says where each record lies, and the
// ArenaView through which the loader and the frame drawing reach it.  The
// view checks every access against the arena's bounds: an access outside is
// refused (a read gives 0, a write does nothing) and counted in the program
// state, so no model, however damaged, can touch memory beyond the arena,
// and a test can see that none tried.
#pragma once

#include <cstdint>

namespace korvantise {

// The layout, with n vertices and m strokes, vertices numbered from 1, all
// records packed from the arena's start:
//   while the file is read: n float vertices (x, y, z, 4 bytes each);
//   after conversion, over them: model_vertices, n triples of 16-bit x, y, z;
//   screen_points just behind: n + 1 points of 16-bit x, y (entry k belongs
//     to vertex k, entry 0 is never written);
//   stroke_list just behind: m strokes of vertex number, then colour.
inline constexpr uint32_t kFloatVertexBytes = 12;
inline constexpr uint32_t kVertexBytes = 6;
inline constexpr uint32_t kPointBytes = 4;
inline constexpr uint32_t kStrokeBytes = 4;

// Near addresses of a record's fields.
struct VertexPlace {
  uint16_t axis[3] = {0, 0, 0};  // x, y, z
};
struct PointPlace {
  uint16_t x = 0;
  uint16_t y = 0;
};
struct StrokePlace {
  uint16_t vertex = 0;
  uint16_t color = 0;
};

// Vertex k of the floats read from the file, the list starting at `floor`.
constexpr VertexPlace float_vertex_at(uint16_t floor, int32_t k) {
  const uint32_t at = floor + kFloatVertexBytes * static_cast<uint32_t>(k - 1);
  return {{static_cast<uint16_t>(at), static_cast<uint16_t>(at + 4), static_cast<uint16_t>(at + 8)}};
}
// Vertex k of model_vertices.
constexpr VertexPlace vertex_at(uint16_t vertices, int32_t k) {
  const uint32_t at = vertices + kVertexBytes * static_cast<uint32_t>(k - 1);
  return {{static_cast<uint16_t>(at), static_cast<uint16_t>(at + 2), static_cast<uint16_t>(at + 4)}};
}
// Entry k of screen_points, the point of vertex k.
constexpr PointPlace point_at(uint16_t points, int32_t k) {
  const uint32_t at = points + kPointBytes * static_cast<uint32_t>(k);
  return {static_cast<uint16_t>(at), static_cast<uint16_t>(at + 2)};
}
// Entry j of stroke_list, numbered from 1 in file order.
constexpr StrokePlace stroke_at(uint16_t strokes, int32_t j) {
  const uint32_t at = strokes + kStrokeBytes * static_cast<uint32_t>(j - 1);
  return {static_cast<uint16_t>(at), static_cast<uint16_t>(at + 2)};
}

// screen_points behind the n vertices at `vertices`.
constexpr uint16_t points_behind(uint16_t vertices, int32_t n) {
  return static_cast<uint16_t>(vertices + kVertexBytes * static_cast<uint32_t>(n));
}
// stroke_list behind the n + 1 points at `points`.
constexpr uint16_t strokes_behind(uint16_t points, int32_t n) {
  return static_cast<uint16_t>(points + kPointBytes * (static_cast<uint32_t>(n) + 1));
}
// Bytes the float vertices take while they are read, and the whole model
// after it is loaded; exact, so that a count too large for the arena is
// never wrapped into one that fits.
constexpr uint32_t float_vertices_bytes(int32_t n) { return kFloatVertexBytes * static_cast<uint32_t>(n); }
constexpr uint32_t model_bytes(int32_t n, int32_t m) {
  return (kVertexBytes + kPointBytes) * static_cast<uint32_t>(n) + kStrokeBytes * static_cast<uint32_t>(m) +
         kPointBytes;
}

class ArenaView {
 public:
  // The arena of program.memory as it is now.
  ArenaView();

  // Addresses are near addresses in the data segment; values little endian.
  int16_t read16(uint16_t address) const;
  void write16(uint16_t address, int16_t value);
  float read_float(uint16_t address) const;
  void write_float(uint16_t address, float value);

 private:
  bool holds(uint16_t address, uint32_t bytes) const;

  uint8_t* segment_ = nullptr;
  uint32_t first_ = 0;  // the arena is [first_, end_) of the segment
  uint32_t end_ = 0;
};

}  // namespace korvantise
