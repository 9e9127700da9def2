// Mesh files written by the tests: a small mesh as OBJ, STL (ASCII and
// binary), PLY (ASCII and binary), OFF, glTF and GLB, and the drawing a
// model file makes, read back for comparison.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using Point = std::array<float, 3>;

using Rgb = std::array<uint8_t, 3>;

struct Shape {
  std::vector<Point> vertices;
  std::vector<std::vector<uint32_t>> faces;  // 0-based, counter-clockwise seen from outside
  // Each vertex's own colour, or none; written by OBJ ("v x y z r g b"),
  // PLY (red, green, blue: bytes, or floats from 0 to 1) and glTF (COLOR_0).
  std::vector<Rgb> colors;
  bool ply_float_colors = false;
};

Shape box_of_quads(Point offset = {0, 0, 0});
Shape box_of_triangles();
// A grid of quads over a bumpy surface: every edge is a crease.
Shape bumpy_grid(int columns, int rows);
// A rough surface as a scan gives it, 2 x side x side triangles.
Shape noisy_height_field(int side, float noise);
// A scanner's point cloud: points on a small grid, no faces, each point in
// the colour of its column: red, green, blue, then red again.
Shape colored_point_cloud();

std::string obj(const Shape& shape);
std::string stl_ascii(const Shape& shape);
std::string stl_binary(const Shape& shape);
std::string ply_ascii(const Shape& shape);
std::string ply_binary(const Shape& shape);
std::string off(const Shape& shape);
// Triangles with a base colour (red, green, blue from 0 to 1; none when negative).
std::string gltf(const Shape& shape, std::array<float, 3> base_color = {-1, -1, -1});
// With a PNG picture embedded as the base colour texture.
std::string glb(const Shape& shape, const std::string& png = "");
std::string three_ds(const Shape& shape);  // triangles of one object, no material
// The shape once for each picture, each time in a material of its own
// whose base colour texture is the image at that URI (a file name or a
// data: URI); the buffer is a data: URI.
std::string gltf_textured(const Shape& shape, const std::vector<std::string>& image_uris);

// Pictures that declare more than they hold, as hostile files do: a
// Photoshop header alone (40 bytes), and a black PNG whose rows are one
// deflated row repeated (18,900 x 18,900 pixels in 2 MB).
std::string psd_header(uint32_t width, uint32_t height);
std::string black_png(uint32_t width, uint32_t height);
std::string data_uri(const std::string& mime, const std::string& bytes);

// Scenes whose nodes share their children: `levels` levels of two nodes,
// each naming both nodes of the level below, the last level a triangle;
// 2^levels paths from the top to the triangle.
std::string gltf_shared_children(int levels);
// The same in Collada: library nodes that each instance the next one twice,
// the last a triangle, the scene instancing the first.
std::string collada_shared_instances(int levels);

// A triangle whose positions are a sparse accessor replacing one vertex:
// `count` replacements, the first of vertex `index` (the buffer holds one
// index and one position).  (1, 1) is a whole file.
std::string gltf_sparse(uint32_t count, uint16_t index);

using Segment = std::pair<Point, Point>;  // the smaller end first

// What a model file draws, read as the loader reads it.
struct Drawn {
  std::vector<Point> vertices;
  std::vector<std::pair<int, int>> strokes;  // 1-based vertex, colour
  std::multiset<Segment> segments;           // every coloured stroke
  std::set<int> colors;                      // the colours drawn with
  int runs = 0;                              // moves (colour 0)
  bool runs_well_formed = true;              // begins with a move, no move follows a move or ends the path
};
Drawn read_model(const std::string& text);

std::set<Segment> edges_of(const Shape& shape);  // the faces' outlines, each edge once
Segment segment(Point a, Point b);

}  // namespace fixtures
