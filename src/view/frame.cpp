#include "view/frame.h"

#include <cmath>
#include <cstdio>

#include "core/state.h"
#include "display/graph_text.h"
#include "model/arena.h"
#include "view/angles.h"

namespace korvantise {

namespace {

constexpr int32_t kMatrixScale = 128;
// Code page 437's degree sign.
constexpr char kDegreeSign = static_cast<char>(248);

struct Point {
  int16_t x = 0;
  int16_t y = 0;
};

// Matrix rows times a vertex.  The sums are formed in 32 bits: on the
// Hercules profile a vertex at a far corner of the model's box, turned the
// wrong way, takes them past the 16-bit range; every quotient is back within
// it.
int32_t row_sum(const int16_t* row, int16_t x, int16_t y, int16_t z) {
  return int32_t{row[0]} * x + int32_t{row[1]} * y + int32_t{row[2]} * z;
}

Point project(const int16_t m[9], int16_t x, int16_t y, int16_t z, int16_t perspective) {
  const DisplayProfile& profile = program.profile;
  int16_t d = kMatrixScale;
  if (perspective) {
    int32_t e = row_sum(m + 3, x, y, z);
    d = static_cast<int16_t>(kMatrixScale - static_cast<int16_t>(e / profile.persp_dist));
    // Only a vertex as far out as the eye gives 0; the loader's scale keeps
    // every vertex within a fifth of that distance.
    if (d == 0) d = 1;
  }
  int32_t across = int32_t{m[0]} * x + int32_t{m[1]} * y;
  int16_t screen_x = static_cast<int16_t>(static_cast<int16_t>(across / d) + profile.center_x);
  int16_t t = static_cast<int16_t>(-row_sum(m + 6, x, y, z) / d);
  int16_t stretched = static_cast<int16_t>(static_cast<int16_t>(t * profile.aspect_num) / profile.aspect_den);
  int16_t screen_y = static_cast<int16_t>(stretched + profile.center_y);
  return Point{screen_x, screen_y};
}

void project_all(ArenaView& arena, const int16_t matrix[9], int16_t vertex_count, uint16_t vertices,
                 uint16_t points, int16_t perspective) {
  for (int32_t i = 1; i <= vertex_count; ++i) {
    const VertexPlace vertex = vertex_at(vertices, i);
    Point p = project(matrix, arena.read16(vertex.axis[0]), arena.read16(vertex.axis[1]),
                      arena.read16(vertex.axis[2]), perspective);
    const PointPlace point = point_at(points, i);
    arena.write16(point.x, p.x);
    arena.write16(point.y, p.y);
  }
}

Point point_of(const ArenaView& arena, uint16_t points, int16_t index) {
  const PointPlace point = point_at(points, index);
  return Point{arena.read16(point.x), arena.read16(point.y)};
}

// The pen path.  The loader admits only vertex numbers 1 to vertex_count;
// any other entry is passed over, so no point that was not projected is read.
void walk_strokes(const ArenaView& arena, int16_t vertex_count, int16_t stroke_count, uint16_t strokes,
                  uint16_t points, int16_t page) {
  if (stroke_count <= 0) return;
  auto valid = [vertex_count](int16_t index) { return index >= 1 && index <= vertex_count; };
  int16_t previous = arena.read16(stroke_at(strokes, 1).vertex);
  for (int32_t j = 1; j <= stroke_count; ++j) {
    const StrokePlace entry = stroke_at(strokes, j);
    int16_t index = arena.read16(entry.vertex);
    int16_t color = arena.read16(entry.color);
    if (!valid(index)) continue;
    if (color != 0) {
      Point from = point_of(arena, points, valid(previous) ? previous : index);
      Point to = point_of(arena, points, index);
      program.profile.draw_line(from.x, from.y, to.x, to.y, color, page);
    }
    previous = index;
  }
}

}  // namespace

void draw_frame(const int16_t matrix[9], int16_t vertex_count, uint16_t vertices, int16_t stroke_count,
                uint16_t strokes, uint16_t points, int16_t page, int16_t perspective) {
  ArenaView arena;
  project_all(arena, matrix, vertex_count, vertices, points, perspective);
  walk_strokes(arena, vertex_count, stroke_count, strokes, points, page);
  program.profile.present_page(page);
}

int16_t whole_degrees(double radians) {
  double degrees = std::floor(kDegreesPerRadian * radians + 0.5);
  if (std::isnan(degrees)) return 0;
  if (degrees >= INT16_MAX) return INT16_MAX;
  if (degrees <= INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(degrees);
}

void format_angle(double radians, int16_t bios_text, char (&text)[kAngleTextBytes]) {
  if (bios_text) std::snprintf(text, sizeof text, "%6d%c", whole_degrees(radians), kDegreeSign);
  else std::snprintf(text, sizeof text, "%6d", whole_degrees(radians));
}

void show_angles(double latitude, double longitude, int16_t page) {
  bool bios = program.flags.bios_text != 0;
  char text[kAngleTextBytes] = {};
  format_angle(latitude, program.flags.bios_text, text);
  graph_text(text, bios ? 11 : 19, 0, page);
  format_angle(longitude, program.flags.bios_text, text);
  graph_text(text, bios ? 14 : 24, 0, page);
}

}  // namespace korvantise
