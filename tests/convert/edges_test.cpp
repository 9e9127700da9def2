// Which edges of a mesh are drawn: every polygon side and line once, less
// those between two polygons of one colour that lie in one plane, or that
// meet at less than the crease angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/core/convert_mesh.h"
#include "convert/core/edges.h"
#include "convert/fixtures.h"
#include "convert/core/mesh.h"

namespace {

using convert::Mesh;
using convert::MeshBuilder;

Mesh mesh_of(const fixtures::Shape& shape, std::vector<uint8_t> colors = {}) {
  MeshBuilder builder;
  for (size_t f = 0; f < shape.faces.size(); ++f) {
    std::vector<uint32_t> corners;
    for (uint32_t v : shape.faces[f]) corners.push_back(builder.vertex(shape.vertices[v]));
    builder.polygon(corners, f < colors.size() ? colors[f] : convert::kWhite);
  }
  return builder.take();
}

// A roof: two quads meeting along a ridge at `degrees` between their normals.
fixtures::Shape roof(double degrees) {
  double half = degrees * M_PI / 360.0;
  float rise = float(std::tan(half));
  fixtures::Shape shape;
  shape.vertices = {{-1, 0, 0}, {0, 0, rise}, {1, 0, 0}, {-1, 1, 0}, {0, 1, rise}, {1, 1, 0}};
  shape.faces = {{0, 1, 4, 3}, {1, 2, 5, 4}};
  return shape;
}

struct EdgeCase {
  const char* name;
  fixtures::Shape shape;
  convert::EdgeOptions options;
  size_t kept;
  size_t total;
};

class EdgeCount : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCount, keeps_the_edges_that_show) {
  const EdgeCase& c = GetParam();
  convert::EdgeGraph graph = convert::collect_edges(mesh_of(c.shape), c.options);
  EXPECT_EQ(graph.edges.size(), c.kept);
  EXPECT_EQ(graph.mesh_edges, c.total);
}

fixtures::Shape flipped_second_triangle() {
  fixtures::Shape shape;
  shape.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  shape.faces = {{0, 1, 2}, {0, 2, 3}};
  fixtures::Shape flipped = shape;
  flipped.faces[1] = {0, 3, 2};
  return flipped;
}

INSTANTIATE_TEST_SUITE_P(
    edges, EdgeCount,
    ::testing::Values(EdgeCase{"box_of_quads", fixtures::box_of_quads(), {}, 12, 12},
                      EdgeCase{"box_of_triangles", fixtures::box_of_triangles(), {}, 12, 18},
                      EdgeCase{"box_of_triangles_all_edges", fixtures::box_of_triangles(), {1.0, true}, 18, 18},
                      EdgeCase{"flat_pair_wound_apart", flipped_second_triangle(), {}, 4, 5},
                      EdgeCase{"ridge_above_the_crease", roof(1.5), {}, 7, 7},
                      EdgeCase{"ridge_below_the_crease", roof(0.5), {}, 6, 7},
                      EdgeCase{"ridge_below_a_raised_crease", roof(20), {30.0, false}, 6, 7},
                      EdgeCase{"ridge_with_crease_zero", roof(0), {0.0, false}, 7, 7}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(edges, flat_neighbours_of_two_colours_keep_their_border) {
  fixtures::Shape shape;
  shape.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  shape.faces = {{0, 1, 2}, {0, 2, 3}};
  EXPECT_EQ(convert::collect_edges(mesh_of(shape, {4, 2}), {}).edges.size(), 5u);
}

// A sphere of faces each under a degree from the next would lose every
// edge to the crease filter and show nothing: it is simplified until its
// edges show, and fits.
TEST(edges, finely_tessellated_surface_is_simplified_until_it_shows) {
  fixtures::Shape sphere;
  const int columns = 400, rows = 200;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      double theta = M_PI * r / rows, phi = 2 * M_PI * c / columns;
      double ring = r == 0 || r == rows ? 0.0 : std::sin(theta);  // the poles, one point each
      sphere.vertices.push_back({float(ring * std::cos(phi)), float(ring * std::sin(phi)), float(std::cos(theta))});
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      uint32_t a = r * columns + c, b = r * columns + (c + 1) % columns;
      sphere.faces.push_back({a, a + columns, b + columns});
      sphere.faces.push_back({a, b + columns, b});
    }
  }
  Mesh mesh = mesh_of(sphere);
  EXPECT_TRUE(convert::collect_edges(mesh, {}).hidden_surface);
  std::string error;
  auto conversion = convert::convert_mesh(mesh, {}, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_TRUE(conversion->simplified);
  EXPECT_GT(conversion->output.edges, 1000u);
  EXPECT_LE(conversion->bytes, conversion->arena_bytes);
}

// Dots and lone points give the edge pass vertices that no edge uses; under
// UndefinedBehaviorSanitizer an empty range of uses must not be walked.
TEST(edges, meshes_with_no_edges_or_unused_vertices_give_what_they_hold) {
  MeshBuilder dots_only;
  dots_only.dot(dots_only.vertex({0, 0, 0}), convert::kWhite);
  dots_only.dot(dots_only.vertex({1, 0, 0}), convert::kWhite);
  EXPECT_TRUE(convert::collect_edges(dots_only.take(), {}).edges.empty());

  MeshBuilder segment_and_dot;
  const uint32_t lone = segment_and_dot.vertex({5, 5, 5});
  segment_and_dot.segment(segment_and_dot.vertex({0, 0, 0}), segment_and_dot.vertex({1, 0, 0}), convert::kWhite);
  segment_and_dot.dot(lone, convert::kWhite);
  EXPECT_EQ(convert::collect_edges(segment_and_dot.take(), {}).edges.size(), 1u);

  EXPECT_TRUE(convert::collect_edges(Mesh{}, {}).edges.empty());
}

}  // namespace
